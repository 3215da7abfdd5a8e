#!/usr/bin/env bash
# Installs what is missing, builds the game and its Resources folder, and starts the game.
# Without a display (neither DISPLAY nor WAYLAND_DISPLAY set) the game runs on a virtual X
# display (Xvfb), which is installed as well; QUELMAR_SCREENSHOT=<file.png> then saves a picture
# of that display after QUELMAR_SCREENSHOT_AFTER seconds (default 12) and ends the game.
set -euo pipefail
cd "$(dirname "$0")/.."
headless=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  headless=1
fi
if [ "$headless" = 1 ]; then
  bash scripts/deps.sh xvfb xauth x11-apps netpbm
else
  bash scripts/deps.sh
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELMAR_TESTS=OFF -DQUELMAR_BENCH=OFF
cmake --build build
# The game takes the Resources folder of the directory that is current when it starts.
cd build
if [ "$headless" = 0 ]; then
  exec ./nonogram "$@"
fi

echo "No display here: the game runs on a virtual X display (Xvfb)."
screen="-screen 0 1024x768x24"
if [ -z "${QUELMAR_SCREENSHOT:-}" ]; then
  exec xvfb-run -a -s "$screen" ./nonogram "$@"
fi
shot="$(realpath -m "$OLDPWD/$QUELMAR_SCREENSHOT")"
case "$QUELMAR_SCREENSHOT" in /*) shot="$QUELMAR_SCREENSHOT" ;; esac
export QUELMAR_SHOT_FILE="$shot" QUELMAR_SHOT_AFTER="${QUELMAR_SCREENSHOT_AFTER:-12}"
# The game's own status comes out of the script: 0 after it ended as asked (the TERM sent here
# saves and ends it so), non-zero when it failed.
status=0
xvfb-run -a -s "$screen" bash -c '
  ./nonogram "$@" &
  game=$!
  sleep "$QUELMAR_SHOT_AFTER"
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$QUELMAR_SHOT_FILE"
  kill "$game" 2>/dev/null || true
  wait "$game"
' play "$@" || status=$?
echo "Screenshot: $shot"
exit "$status"
