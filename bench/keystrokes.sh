#!/usr/bin/env bash
# Keystroke to article repainted, on the real viewer under Xvfb: letters typed into the entry box
# and Down pressed, each timed from the key press to the first changed pixels of the article.
#
#   bench/keystrokes.sh [--viewers BUILD] [--letters N] [--arrows N] [CASE...]
#
# CASE: tarvel, mirnel, lommer (the sample dictionaries in their editions), large (200,000
# generated headwords with letter ranges, in tarvel) and large-full (the same without ranges,
# the whole list, in lommer); all five by default. --viewers times the programs of another build
# folder (for a before/after comparison); the benchmark itself is built in BUILD_DIR (default
# build-bench beside the sources), in release mode.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
viewers="" letters=200 arrows=200 cases=()
while (($#)); do
  case "$1" in
    --viewers) viewers=$(cd "$2" && pwd); shift 2 ;;
    --letters) letters=$2; shift 2 ;;
    --arrows) arrows=$2; shift 2 ;;
    tarvel|mirnel|lommer|large|large-full) cases+=("$1"); shift ;;
    *) echo "usage: $0 [--viewers BUILD] [--letters N] [--arrows N] [tarvel|mirnel|lommer|large|large-full...]" >&2; exit 2 ;;
  esac
done
((${#cases[@]})) || cases=(tarvel mirnel lommer large large-full)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLEXMIRA_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target lexmira-tarvel lexmira-mirnel lexmira-lommer \
  lexmira_demo_data lexmira-keystroke-repaint lexmira-bench-dictionary >/dev/null
viewers=${viewers:-$build}

# shellcheck source=../tests/desktop/desktop_lib.sh
source "$root/tests/desktop/desktop_lib.sh"
desk_init keystrokes
desk_start_display

# Sets up the working folder of one case; prints "EDITION FOLDER".
prepare() {
  local case="$1" dir="$DESK_TMP/$1"
  mkdir -p "$dir"
  case "$case" in
    tarvel|mirnel|lommer) cp -r "$build/demo/$case/$case" "$dir/"; echo "$case $dir" ;;
    large) "$build/bench/lexmira-bench-dictionary" "$dir" tarvel; echo "tarvel $dir" ;;
    large-full) "$build/bench/lexmira-bench-dictionary" --no-ranges "$dir" lommer; echo "lommer $dir" ;;
  esac
}

echo "viewer: $viewers/src/app; $letters letters and $arrows arrow presses a case"
for case in "${cases[@]}"; do
  read -r edition dir < <(prepare "$case")
  desk_open_viewer "$viewers/src/app/lexmira-$edition" "$dir"
  echo "== $case"
  # The article area less a margin of 2 pixels, so that the view's frame is not counted.
  "$build/bench/lexmira-keystroke-repaint" \
    --article "$((WIN_X + ART_X + 2)),$((WIN_Y + ART_Y + 2)),$((ART_W - 4)),$((ART_H - 4))" \
    --entry "$((WIN_X + ENTRY_X)),$((WIN_Y + ENTRY_Y))" --folder "$dir/$edition" \
    --letters "$letters" --arrows "$arrows" || desk_log "too many keystrokes showed no new article"
  desk_close_viewer
done
