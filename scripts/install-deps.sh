#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; skips what is present.
#   scripts/install-deps.sh [PACKAGE...]
# With packages named, installs those instead (the Windows build and the side-by-side benchmark
# name theirs). Another apt run holding the package lock is waited for, not failed on.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git clang-format clang-tidy
  qt6-base-dev qt6-webengine-dev qt6-translations-l10n libgl-dev libx11-dev libxtst-dev libxdamage-dev
  zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # A real dictd dictionary (about 46,000 entries) that the import test reads.
  mueller7-dict
  clang libclang-rt-14-dev
  fonts-liberation2 python3 unicode-data
  xvfb xauth xdotool xclip openbox x11-apps x11-utils x11-xkb-utils imagemagick
  desktop-file-utils appstream man-db libxml2-utils shellcheck dpkg-dev file
)
if [ $# -gt 0 ]; then packages=("$@"); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
echo "installing: ${missing[*]}"
apt=(apt-get -q -o DPkg::Lock::Timeout=600)
"${sudo[@]}" "${apt[@]}" update
"${sudo[@]}" "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
