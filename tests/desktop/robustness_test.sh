#!/usr/bin/env bash
# Damaged and odd data against the real viewer under Xvfb: each scenario must leave the window
# working, or end with the viewer's own message, instead of hanging.
#
#   robustness_test.sh SCENARIO VIEWER_BIN LOOKUP_BIN MAKE_DICTIONARY_BIN DEMO_DIR
#
# Scenarios: long_headword long_history fifo_ogl fifo_uvs fifo_dvc fifo_history
# Exit status: 0 pass, 1 fail, 77 skipped (no X tools on this machine).
set -uo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=desktop_lib.sh
source "$HERE/desktop_lib.sh"

if (($# != 5)); then
  echo "usage: $0 SCENARIO VIEWER_BIN LOOKUP_BIN MAKE_DICTIONARY_BIN DEMO_DIR" >&2
  exit 2
fi
SCENARIO="$1"
VIEWER="$(realpath -m "$2")" LOOKUP="$(realpath -m "$3")" MAKE_DICTIONARY="$(realpath -m "$4")"
DESK_DEMO="$(realpath -m "$5")"

# Far above what any of these steps takes when nothing hangs (well under a second), far below
# what the unbounded text layouts took (tens of seconds and more).
STEP_BOUND=20
# Start-up with its web engine can take a while on a loaded machine; a FIFO held it for ever.
START_BOUND=60
DATA_MISSING="Базы словаря не найдены"

# waits_for SECONDS COMMAND...: polls COMMAND every 0.1 s for at most SECONDS.
waits_for() {
  local seconds="$1"
  shift
  desk_poll "$((seconds * 10))" 0.1 "$@"
}

# The window must answer Alt+F4 by closing, and the process must end, within the bound.
close_within_bound() {
  desk_only_main_window || desk_fail "windows besides the main one: $(desk_windows_of "$DESK_APP_PID")"
  desk_close_viewer "$STEP_BOUND"
}

list_row_zero_drawn() {
  local shot="$DESK_TMP/list.png"
  desk_shot "$shot"
  [[ "$(desk_highlight_rows "$shot" | head -n 1)" == 0 ]]
}

# A headword of 25 million characters at position 0: the list draws its rows, the article
# follows the keys and the clicks, and the window closes at once.
scenario_long_headword() {
  local dir="$DESK_TMP/long-headword"
  "$MAKE_DICTIONARY" --words 300 --ranges --long-headword 25000000 "$dir/tarvel" ||
    desk_fail "could not write the dictionary"
  desk_open_viewer "$VIEWER" "$dir"
  waits_for "$STEP_BOUND" list_row_zero_drawn ||
    desk_fail "the word list did not draw its current row within $STEP_BOUND s"
  local long_article
  long_article="$(desk_article_sum)"
  desk_click "$ENTRY_X" "$ENTRY_Y"
  desk_park_pointer
  desk_type "б"
  desk_wait_article_changed "$long_article" || desk_fail "typing showed no new article"
  # A click on the long row brings its article back.
  local other
  other="$(desk_article_sum)"
  desk_click "$((LIST_X + 40))" "$((LIST_Y + 2 + ROW_H / 2))"
  desk_wait_article_changed "$other" || desk_fail "a click on the long row showed no article"
  [[ "$(desk_article_sum)" == "$long_article" ]] ||
    desk_fail "the long row's click showed another article than its own"
  close_within_bound
}

# A history line of 5 million characters: the drop-down opens, shows its rows, closes and picks
# items at once; the history file comes back unchanged at close.
scenario_long_history() {
  local dir
  dir="$(desk_workdir tarvel)"
  mkdir -p "$dir/CFiles"
  {
    printf '\xEF\xBB\xBFслово\r\n'
    # "слово word " 454,546 times: 5,000,006 characters.
    yes 'слово word' | head -n 454546 | tr '\n' ' '
    printf '\r\nёлка\r\n'
  } >"$dir/CFiles/history.trv"
  cp "$dir/CFiles/history.trv" "$DESK_TMP/history.before"
  desk_open_viewer "$VIEWER" "$dir"

  local started=$SECONDS round popup
  for round in 1 2; do
    desk_click "$ENTRY_X" "$ENTRY_Y"
    desk_key F4
    waits_for "$STEP_BOUND" desk_menu_open || desk_fail "F4 opened no drop-down (round $round)"
    popup="$(desk_popup_window)"
    waits_for "$STEP_BOUND" popup_shows_three_rows "$popup" ||
      desk_fail "the drop-down did not draw its three rows (round $round)"
    desk_key Escape
    waits_for "$STEP_BOUND" desk_no_menu || desk_fail "Escape did not close the drop-down"
  done
  # Picking items: the short one looks its word up, the long one goes into the box whole.
  local before
  before="$(desk_article_sum)"
  pick_history_row 2
  desk_wait_article_changed "$before" || desk_fail "picking 'ёлка' showed no article"
  [[ "$(desk_entry_text)" == "ёлка" ]] || desk_fail "picking did not put 'ёлка' into the box"
  pick_history_row 1
  local text
  text="$(desk_entry_text)"
  [[ "$text" == "слово word слово word"* ]] ||
    desk_fail "picking the long item put '${text:0:40}' into the box"
  local spent=$((SECONDS - started))
  desk_log "four openings of the drop-down took $spent s"
  ((spent <= STEP_BOUND)) || desk_fail "the drop-down took $spent s for four openings"
  close_within_bound
  cmp -s "$DESK_TMP/history.before" "$dir/CFiles/history.trv" ||
    desk_fail "the history file changed: $(wc -c <"$dir/CFiles/history.trv") bytes now"
}

popup_shows_three_rows() { (($(desk_window_text_lines "$1") >= 3)); }
desk_no_menu() { ! desk_menu_open; }

# pick_history_row ROW: opens the drop-down and clicks its row (0 the top one).
pick_history_row() {
  local popup x y w h
  desk_click "$ENTRY_X" "$ENTRY_Y"
  desk_key F4
  waits_for "$STEP_BOUND" desk_menu_open || desk_fail "F4 opened no drop-down"
  popup="$(desk_popup_window)"
  waits_for "$STEP_BOUND" popup_shows_three_rows "$popup" || desk_fail "the drop-down drew no rows"
  read -r x y w h <<<"$(desk_window_box "$popup")"
  # Three rows share the drop-down's height evenly, less a frame of a pixel or two.
  xdotool mousemove "$((x + w / 3))" "$((y + h * (2 * $1 + 1) / 6))"
  sleep 0.2
  xdotool click 1
  waits_for "$STEP_BOUND" desk_no_menu || desk_fail "picking a row left the drop-down open"
  desk_park_pointer
}

# Sets NO_DATA_FACE: the face of the viewer's message box when a required data file is
# missing, from a folder without data, the reference for the FIFO cases.
data_missing_face() {
  local empty="$DESK_TMP/no-data"
  mkdir -p "$empty"
  desk_start "$VIEWER" "$empty"
  WID="$(desk_wait_window "$DESK_APP_PID" . "$((START_BOUND * 10))")" ||
    desk_fail "no message without data"
  desk_poll 100 0.1 desk_window_origin "$WID" || desk_fail "no geometry for the message box"
  sleep 0.5
  NO_DATA_FACE="$(desk_region_sum 0 0 "$WIN_W" "$WIN_H")"
  xdotool windowactivate --sync "$WID" 2>/dev/null
  desk_key Return
  desk_wait_exit "$DESK_APP_PID" || desk_fail "the viewer did not end after OK"
}

# fifo_workdir EXT: the demo data with a FIFO in place of tarvel/tarvel.EXT (EXT "history": of
# CFiles/history.trv); prints the working folder.
fifo_workdir() {
  local dir
  dir="$(desk_workdir tarvel)"
  chmod -R u+w "$dir"
  if [[ "$1" == history ]]; then
    mkdir -p "$dir/CFiles"
    mkfifo "$dir/CFiles/history.trv"
  else
    rm -f "$dir/tarvel/tarvel.$1"
    mkfifo "$dir/tarvel/tarvel.$1"
  fi
  printf '%s\n' "$dir"
}

# lookup_answers DIR WORD: the lookup tool's exit status, standard output and error, bounded.
lookup_answers() {
  LOOKUP_OUT="$(cd "$1" && timeout "$STEP_BOUND" "$LOOKUP" tarvel "$2" 2>"$DESK_TMP/lookup.err")"
  LOOKUP_STATUS=$?
  LOOKUP_ERR="$(cat "$DESK_TMP/lookup.err")"
  ((LOOKUP_STATUS != 124)) || desk_fail "lexmira-lookup hung on the FIFO"
}

# start_on_fifo DIR WHAT: starts the viewer in DIR, where WHAT is a FIFO, and waits (within the
# start-up bound) for its window; sets WID and the window's origin.
start_on_fifo() {
  desk_start "$VIEWER" "$1"
  WID="$(desk_wait_window "$DESK_APP_PID" . "$((START_BOUND * 10))")" ||
    desk_fail "no window within $START_BOUND s with a FIFO as $2"
  desk_poll 100 0.1 desk_window_origin "$WID" || desk_fail "no geometry for window $WID"
}

# A FIFO in place of a required file is no file: the message that the data are missing, from
# the viewer and the lookup tool alike, and nothing created.
scenario_fifo_required() {
  local dir
  data_missing_face
  dir="$(fifo_workdir "$1")"
  start_on_fifo "$dir" "tarvel.$1"
  sleep 0.5
  [[ "$(desk_region_sum 0 0 "$WIN_W" "$WIN_H")" == "$NO_DATA_FACE" ]] ||
    desk_fail "with a FIFO as tarvel.$1 the viewer showed another window than its message"
  xdotool windowactivate --sync "$WID" 2>/dev/null
  desk_key Return
  desk_wait_exit "$DESK_APP_PID" || desk_fail "the viewer did not end after OK"
  [[ ! -e "$dir/CFiles" ]] || desk_fail "CFiles was created without the data"
  lookup_answers "$dir" "ёлка"
  ((LOOKUP_STATUS == 1)) && [[ "$LOOKUP_ERR" == *"$DATA_MISSING"* ]] ||
    desk_fail "lexmira-lookup answered $LOOKUP_STATUS '$LOOKUP_ERR'"
}

# A FIFO in place of the optional range table is no table: the full list, working.
scenario_fifo_dvc() {
  local dir
  dir="$(fifo_workdir dvc)"
  start_on_fifo "$dir" tarvel.dvc
  xdotool windowactivate --sync "$WID" 2>/dev/null
  desk_wait_article_settled || desk_fail "the first article was not drawn"
  local before
  before="$(desk_article_sum)"
  desk_click "$ENTRY_X" "$ENTRY_Y"
  desk_park_pointer
  desk_type "ёлка"
  desk_wait_article_changed "$before" || desk_fail "typing showed no article"
  close_within_bound
  lookup_answers "$dir" "ёлка"
  ((LOOKUP_STATUS == 0)) && [[ "$LOOKUP_OUT" == *$'\t'"ЕЛКА"* ]] ||
    desk_fail "lexmira-lookup answered $LOOKUP_STATUS '$LOOKUP_OUT' '$LOOKUP_ERR'"
}

# A FIFO in place of the history is no history: the viewer starts with an empty one and writes
# a real file at close.
scenario_fifo_history() {
  local dir
  dir="$(fifo_workdir history)"
  start_on_fifo "$dir" "the history"
  xdotool windowactivate --sync "$WID" 2>/dev/null
  desk_wait_article_settled || desk_fail "the first article was not drawn"
  close_within_bound
  [[ -f "$dir/CFiles/history.trv" && ! -p "$dir/CFiles/history.trv" ]] ||
    desk_fail "no history file was written at close"
}

desk_init "robustness_$SCENARIO"
for binary in "$VIEWER" "$LOOKUP" "$MAKE_DICTIONARY"; do
  [[ -x "$binary" ]] || desk_fail "not an executable: $binary"
done
desk_start_display
setxkbmap -layout us,ru -option '' || desk_fail "setxkbmap failed"
case "$SCENARIO" in
  long_headword | long_history | fifo_dvc | fifo_history) "scenario_$SCENARIO" ;;
  fifo_ogl) scenario_fifo_required ogl ;;
  fifo_uvs) scenario_fifo_required uvs ;;
  *) echo "unknown scenario: $SCENARIO" >&2; exit 2 ;;
esac
desk_pass
