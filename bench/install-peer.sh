#!/usr/bin/env bash
# Installs what the side-by-side benchmark needs beyond the project's own packages: the peer
# viewer (Debian's goldendict) and the dictd dictionary it is compared on (mueller7).
# Skips what is present; waits for another apt-get that holds the package lock.
set -euo pipefail

packages=(goldendict mueller7-dict hunspell-ru libx11-dev libxtst-dev libxdamage-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
apt_get() {
  local try
  for try in $(seq 1 60); do
    if "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=60 "$@"; then return 0; fi
    echo "install-peer: apt-get failed (try $try), retrying in 10 s" >&2
    sleep 10
  done
  return 1
}
apt_get update -q
apt_get install -y -q --no-install-recommends "${missing[@]}"
