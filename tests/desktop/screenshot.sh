#!/usr/bin/env bash
# Takes a screenshot of the tarvel viewer's main window showing a rich article with one of its
# hidden blocks opened, for the README.
#
#   screenshot.sh OUTPUT.png [BUILD_DIR]     (BUILD_DIR defaults to build/ in the source tree)
set -uo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=desktop_lib.sh
source "$HERE/desktop_lib.sh"

if (($# < 1 || $# > 2)); then
  echo "usage: $0 OUTPUT.png [BUILD_DIR]" >&2
  exit 2
fi
OUTPUT="$(realpath -m "$1")"
BUILD="$(realpath -m "${2:-$HERE/../../build}")"
DESK_DEMO="$BUILD/demo"
BINARY="$BUILD/src/app/lexmira-tarvel"
[[ -x "$BINARY" ]] || { echo "no viewer at $BINARY: build first" >&2; exit 1; }

desk_init screenshot
desk_start_display
setxkbmap -layout us,ru -option '' || desk_fail "setxkbmap failed"
desk_open_viewer "$BINARY" "$(desk_workdir tarvel)" "."

before="$(desk_article_sum)"
desk_click "$ENTRY_X" "$ENTRY_Y"
desk_park_pointer
desk_type "авоська"
desk_wait_article_changed "$before" || desk_fail "the article did not appear"

# The toggle of the hidden block ends the article's last visible line.
shot="$DESK_TMP/article.png"
desk_shot "$shot"
read -r top bottom < <(desk_article_lines "$shot" | tail -n 1)
read -r left right < <(desk_line_words "$shot" "$top" "$bottom" | tail -n 1)
[[ -n "${left:-}" ]] || desk_fail "no toggle found in the article"
before="$(desk_article_sum)"
desk_click "$(((left + right) / 2))" "$(((top + bottom) / 2))"
desk_park_pointer
desk_wait_article_changed "$before" || desk_fail "the block did not open"

# The entry box shows the word typed; give it the focus back for a calm picture.
desk_click "$ENTRY_X" "$ENTRY_Y"
desk_key End
desk_park_pointer
desk_wait_article_settled || desk_fail "the article did not settle"
# The window with its title bar and frame, as the window manager draws them.
read -r el er et eb < <(xprop -id "$WID" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
fx=$((WIN_X - ${el:-0})) fy=$((WIN_Y - ${et:-0}))
fw=$((WIN_W + ${el:-0} + ${er:-0})) fh=$((WIN_H + ${et:-0} + ${eb:-0}))
desk_shot "$shot"
convert "$shot" -crop "${fw}x${fh}+${fx}+${fy}" +repage "$OUTPUT" || desk_fail "cannot write $OUTPUT"
desk_log "wrote $OUTPUT (${fw}x$fh)"
desk_close_viewer
