#!/usr/bin/env bash
# The clean-code gate: every C++ file as .clang-format lays it out, and clang-tidy's checks of
# .clang-tidy at zero findings on the core and the tools. Needs a configured build (its
# compile_commands.json).   Usage: scripts/check-style.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cd "$root"

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run --Werror "${sources[@]}"; then
  echo "check-style: files differ from .clang-format; run: clang-format -i FILE..." >&2
  exit 1
fi

mapfile -t core < <(git ls-files 'src/platform/*.cpp' 'src/store/*.cpp' 'src/ports/*.cpp' \
  'src/view/*.cpp' 'src/lookup/*.cpp' 'src/entry/*.cpp' 'tools/*.cpp')
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! printf '%s\n' "${core[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet \
    >"$log" 2>&1; then
  grep -E '(warning|error):' "$log" >&2 || cat "$log" >&2
  echo "check-style: clang-tidy found the above" >&2
  exit 1
fi
echo "check-style: ${#sources[@]} files formatted, ${#core[@]} core and tool sources tidy"
