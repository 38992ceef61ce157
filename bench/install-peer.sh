#!/usr/bin/env bash
# Installs what the side-by-side benchmark needs beyond the project's own packages: the peer
# viewer (Debian's goldendict), the dictd dictionary it is compared on (mueller7), the word forms
# of the generated dictionary and the X headers of the benchmark's driver. Skips what is present.
set -euo pipefail
exec bash "$(dirname "$0")/../scripts/install-deps.sh" goldendict mueller7-dict hunspell-ru \
  libx11-dev libxtst-dev libxdamage-dev
