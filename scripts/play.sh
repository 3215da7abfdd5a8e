#!/usr/bin/env bash
# Installs what is missing, builds the game and its Resources folder, and starts the game.
# Without a display (neither DISPLAY nor WAYLAND_DISPLAY set) the game runs on a virtual X
# display (Xvfb), which is installed as well; QUELMAR_SCREENSHOT=<file.png> then saves a picture
# of that display after QUELMAR_SCREENSHOT_AFTER seconds (default 12) and ends the game.
# QUELMAR_GAME_DIR=<folder> starts the game already built in that folder (its nonogram and its
# Resources) and neither installs nor builds anything.
set -euo pipefail
cd "$(dirname "$0")/.."
headless=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  headless=1
fi
if [ -n "${QUELMAR_GAME_DIR:-}" ]; then
  cd "$QUELMAR_GAME_DIR"
else
  if [ "$headless" = 1 ]; then
    bash scripts/deps.sh xvfb xauth x11-apps netpbm
  else
    bash scripts/deps.sh
  fi
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELMAR_TESTS=OFF -DQUELMAR_BENCH=OFF
  cmake --build build
  # The game takes the Resources folder of the directory that is current when it starts.
  cd build
fi
if [ "$headless" = 0 ]; then
  exec ./nonogram "$@"
fi

echo "No display here: the game runs on a virtual X display (Xvfb)."
# The virtual display runs in a session of its own: a Ctrl-C or a closed terminal reaches the game
# alone, which saves and ends as it does on a real display; the display is ended after the game.
# This script stays to end it, whatever signal it gets meanwhile.
work="$(mktemp -d)"
xvfb=""
stop_display() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    xvfb=""
  fi
  rm -rf "$work"
}
trap stop_display EXIT
signalled=""
trap 'signalled=INT' INT
trap 'signalled=HUP' HUP
trap 'signalled=TERM' TERM

# Only who holds the cookie may use the display.
export XAUTHORITY="$work/Xauthority"
cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
number=99
for attempt in 1 2 3 4 5 6 7 8 9 10; do
  while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
    number=$((number + 1))
  done
  : > "$XAUTHORITY"
  xauth -q add ":$number" . "$cookie"
  : > "$work/ready"
  setsid Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp -auth "$XAUTHORITY" -displayfd 3 \
    3> "$work/ready" > "$work/xvfb.log" 2>&1 < /dev/null &
  xvfb=$!
  # Xvfb writes its display number once it takes connections.
  while kill -0 "$xvfb" 2>/dev/null && ! grep -q . "$work/ready"; do
    sleep 0.1
  done
  if grep -q . "$work/ready"; then
    break
  fi
  wait "$xvfb" 2>/dev/null || true
  xvfb=""
  number=$((number + 1))
done
if [ -z "$xvfb" ]; then
  echo "Xvfb could not be started:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"

status=0
if [ -z "${QUELMAR_SCREENSHOT:-}" ]; then
  # In the foreground of the terminal's process group, where its signals go.
  ./nonogram "$@" || status=$?
  exit "$status"
fi
shot="$(realpath -m "$OLDPWD/$QUELMAR_SCREENSHOT")"
case "$QUELMAR_SCREENSHOT" in /*) shot="$QUELMAR_SCREENSHOT" ;; esac
# The game's own status comes out of the script: 0 after it ended as asked (the TERM sent here
# saves and ends it so), non-zero when it failed.
./nonogram "$@" &
game=$!
sleep "${QUELMAR_SCREENSHOT_AFTER:-12}" || true
if [ -z "$signalled" ]; then
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$shot"
fi
kill "$game" 2>/dev/null || true
# A signal this script traps ends a wait early: wait again until the game has ended.
while :; do
  wait "$game" && status=0 || status=$?
  kill -0 "$game" 2>/dev/null || break
done
echo "Screenshot: $shot"
exit "$status"
