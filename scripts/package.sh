#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package build/lexmira_<version>_<arch>.deb
# (install it with: sudo apt-get install ./build/lexmira_*.deb).
set -euo pipefail
# shellcheck source=SCRIPTDIR/env.sh
source "$(dirname "$0")/env.sh"
bash "$LEXMIRA_ROOT/scripts/install-deps.sh"
lexmira_build -DLEXMIRA_WERROR=ON
rm -f "$LEXMIRA_BUILD"/lexmira_*.deb
start=$SECONDS
(cd "$LEXMIRA_BUILD" && cpack -G DEB >/dev/null)
echo "cpack took $((SECONDS - start)) s"
ls "$LEXMIRA_BUILD"/lexmira_*.deb
