#!/usr/bin/env bash
# Installs the build into a fresh staging root, as a packager does:
#   install_tree.sh BUILD_DIR ROOT PREFIX     (the tree lands in ROOT/PREFIX)
set -euo pipefail
build="$1" root="$2" prefix="$3"
rm -rf "$root"
DESTDIR="$root" cmake --install "$build" --prefix "$prefix" >/dev/null
[[ -x "$root$prefix/bin/lexmira-tarvel" ]] || { echo "nothing installed under $root$prefix" >&2; exit 1; }
echo "installed into $root$prefix"
