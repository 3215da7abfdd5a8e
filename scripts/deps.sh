#!/usr/bin/env bash
# Installs the Debian packages the build, the content tools and the tests need (the tests of how
# the game ends start it on a virtual X display, whose message boxes need its fonts: xvfb,
# xfonts-base).
# Only missing packages are installed, so a second run costs seconds. Arguments name further
# packages to install with them.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config git
  libsdl2-dev libepoxy-dev libstb-dev libopenal-dev libvorbis-dev
  libminizip-dev liblzo2-dev libpugixml-dev libboost-dev zlib1g-dev
  libfreetype-dev libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-bin sox
  libgl1-mesa-dri libegl1 libegl-mesa0 libgles2
  fonts-lato fonts-kaushanscript
  xvfb xfonts-base
)
# Further packages a caller needs (play.sh: the virtual display when there is no screen).
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
