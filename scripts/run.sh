#!/usr/bin/env bash
# Installs what is missing, builds, compiles the edition's sample dictionary into a demo working
# folder and starts the edition there.   Usage: scripts/run.sh [tarvel|mirnel|lommer]
set -euo pipefail
edition=${1:-tarvel}
case "$edition" in tarvel|mirnel|lommer) ;; *) echo "unknown edition: $edition (tarvel, mirnel or lommer)" >&2; exit 2;; esac
source "$(dirname "$0")/env.sh"
bash "$LEXMIRA_ROOT/scripts/install-deps.sh"
lexmira_build -- "lexmira-$edition" lexmira_demo_data
demo="$LEXMIRA_BUILD/demo/$edition"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: start this from a desktop session (or under xvfb-run)." >&2
  exit 1
fi
cd "$demo"
exec "$LEXMIRA_BUILD/src/app/lexmira-$edition"
