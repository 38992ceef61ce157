# Sourced by the scripts: the build folder and the web engine's sandbox rule.
LEXMIRA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
LEXMIRA_BUILD=${LEXMIRA_BUILD:-$LEXMIRA_ROOT/build}
# The web engine's sandbox cannot run as root; a normal user keeps it.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

# lexmira_build [CMAKE OPTIONS...] [-- TARGETS...]
lexmira_build() {
  local options=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
  [ "${1:-}" = "--" ] && shift && targets=(--target "$@")
  cmake -S "$LEXMIRA_ROOT" -B "$LEXMIRA_BUILD" -G Ninja "${options[@]}" >/dev/null
  cmake --build "$LEXMIRA_BUILD" -j "$(nproc)" "${targets[@]}"
}
