#!/usr/bin/env bash
# The installed programs under Xvfb, started as a desktop starts them: by the menu entry's
# command on the search path, from a fresh home folder.
#
#   installed_launcher_test.sh SCENARIO TREE    (TREE: the prefix folder of an installation)
#
# Scenarios: empty_home data_in_cwd user_dictionary no_home
# Exit status: 0 pass, 1 fail, 77 skipped (no X tools on this machine).
set -uo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=SCRIPTDIR/../desktop/desktop_lib.sh
source "$HERE/../desktop/desktop_lib.sh"

if (($# != 2)); then
  echo "usage: $0 SCENARIO TREE" >&2
  exit 2
fi
SCENARIO="$1" TREE="$2"

CAPTION_TARVEL="Тарвельский словарь русской речи. Под редакцией И. П. Ольховского"
CAPTION_MIRNEL="Мирнельский объяснительный словарь ремёсел и искусств. Под редакцией Г. С. Верескова"

# A home of its own for the programs, empty, and the search path a session gives them.
fresh_session() {
  export HOME="$DESK_TMP/home"
  mkdir -p "$HOME" "$DESK_TMP/run" "$DESK_TMP/elsewhere"
  chmod 700 "$DESK_TMP/run"
  export XDG_RUNTIME_DIR="$DESK_TMP/run"
  unset XDG_DATA_HOME XDG_CACHE_HOME
  export PATH="$TREE/bin:$PATH"
  USER_DIR="$HOME/.local/share/lexmira"
}

# menu_command EDITION: the command of the edition's installed menu entry.
menu_command() {
  local entry="$TREE/share/applications/example.lexmira.$1.desktop"
  sed -n 's/^Exec=//p' "$entry" | head -n 1
}

# open_edition EDITION CAPTION DIR: starts the menu entry's command in DIR, waits for the window
# with CAPTION and its first article.
open_edition() {
  local command
  command="$(menu_command "$1")"
  [[ -n "$command" ]] || desk_fail "no Exec line in the $1 menu entry"
  command -v "$command" >/dev/null || desk_fail "the menu entry's '$command' is not on the path"
  desk_open_viewer "$command" "$3" "$2"
  local name
  name="$(xdotool getwindowname "$WID")"
  [[ "$name" == "$2" ]] || desk_fail "the window is titled '$name', not '$2'"
  # Docks match the window to its menu entry by its class.
  local class
  class="$(sed -n 's/^StartupWMClass=//p' "$TREE/share/applications/example.lexmira.$1.desktop")"
  xprop -id "$WID" WM_CLASS | grep -qF "\"$class\"" ||
    desk_fail "the window's class is not the menu entry's '$class': $(xprop -id "$WID" WM_CLASS)"
}

# The whole article on view, copied through the article's menu.
article_text() {
  desk_click 500 300
  sleep 0.3
  desk_key ctrl+a
  sleep 0.3
  desk_copy_from_article 500 300
  printf '%s\n' "$DESK_COPIED"
}

expect_article() {
  local text
  text="$(article_text)"
  [[ "$text" == "$1"* ]] || desk_fail "the article begins '${text:0:60}', not '$1'"
}

# compile_own DICDIR: a small dictionary of the test's own, compiled by the installed tool.
compile_own() {
  local source="$DESK_TMP/own.txt"
  printf '%s\t%s\n' \
    "ПАПКА" "ПАПКА, -и, ж. Статья из словаря, собранного здесь же." \
    "ПАПОРОТНИК" "ПАПОРОТНИК, -а, м. Вторая статья того же словаря." >"$source"
  lexmira-compile "$source" "$1" || desk_fail "lexmira-compile $source $1 failed"
}

# The installation's own folders, to see that a run wrote nothing into them (through a link).
tree_state() {
  (cd "$TREE" && find share/lexmira libexec/lexmira -exec stat -c '%n %s %Y' {} + | sort)
}

history_items() { sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' "$1"; }

# Empties the entry box and types TEXT into it; waits for the article to change.
type_into_entry() {
  local before
  before="$(desk_article_sum)"
  desk_click "$ENTRY_X" "$ENTRY_Y"
  desk_key ctrl+a BackSpace
  desk_park_pointer
  desk_type "$1"
  desk_wait_article_changed "$before" || desk_fail "typing '$1' showed no new article"
}

# Double-clicks the N-th word of the article's first line and waits for the new article.
double_click_word() {
  local n="$1" shot="$DESK_TMP/words.png" top bottom left right before
  desk_shot "$shot"
  read -r top bottom < <(desk_article_lines "$shot" | head -n 1)
  [[ -n "${top:-}" ]] || desk_fail "no text line in the article"
  read -r left right < <(desk_line_words "$shot" "$top" "$bottom" | sed -n "${n}p")
  [[ -n "${left:-}" ]] || desk_fail "the article's first line has fewer than $n words"
  before="$(desk_article_sum)"
  desk_double_click "$(((left + right) / 2))" "$(((top + bottom) / 2))"
  desk_park_pointer
  desk_wait_article_changed "$before" || desk_fail "the double-click showed no new article"
}

scenario_empty_home() {
  fresh_session
  local before_state history="$USER_DIR/CFiles/history.trv"
  before_state="$(tree_state)"
  open_edition tarvel "$CAPTION_TARVEL" "$DESK_TMP/elsewhere"
  # The sample's first headword, on view at start.
  expect_article "1 АПРЕЛЯ, в знач. сущ."
  [[ -f "$history" ]] || desk_fail "no history created at $history"
  [[ -z "$(ls -A "$DESK_TMP/elsewhere")" ]] || desk_fail "the start wrote into the current folder"
  # Leave an article by a double-click so that the history holds a word.
  type_into_entry "борщ"
  double_click_word 4
  desk_close_viewer
  [[ "$(history_items "$history")" == "борщ" ]] ||
    desk_fail "the history holds '$(history_items "$history" | tr '\n' '|')', not 'борщ'"

  # Another edition from the same home offers the same history in its drop-down.
  open_edition mirnel "$CAPTION_MIRNEL" "$DESK_TMP/elsewhere"
  expect_article "3D-ПЕЧАТЬ"
  desk_click "$ENTRY_X" "$ENTRY_Y"
  desk_key F4
  desk_poll 50 0.1 desk_menu_open || desk_fail "F4 did not open the drop-down list"
  desk_key Down
  sleep 0.3
  desk_key Return
  local entry
  entry="$(desk_entry_text)"
  [[ "$entry" == "борщ" ]] || desk_fail "the mirnel drop-down gave '$entry', not 'борщ'"
  desk_close_viewer

  [[ "$(cd "$USER_DIR" && find . | sort | tr '\n' ' ')" == ". ./CFiles ./CFiles/history.trv " ]] ||
    desk_fail "the user's folder holds more than its history: $(cd "$USER_DIR" && find .)"
  [[ "$(tree_state)" == "$before_state" ]] || desk_fail "the runs changed the installed tree"
}

scenario_data_in_cwd() {
  fresh_session
  local work="$DESK_TMP/work"
  compile_own "$work/tarvel"
  open_edition tarvel "$CAPTION_TARVEL" "$work"
  expect_article "ПАПКА, -и, ж. Статья из словаря, собранного здесь же."
  desk_close_viewer
  [[ -f "$work/CFiles/history.trv" ]] || desk_fail "no history in the data's folder"
  [[ ! -e "$HOME/.local" ]] || desk_fail "a run in a data folder made $HOME/.local"
}

scenario_user_dictionary() {
  fresh_session
  # As the README says: compile your own into the user's folder.
  compile_own "$USER_DIR/tarvel"
  open_edition tarvel "$CAPTION_TARVEL" "$DESK_TMP/elsewhere"
  expect_article "ПАПКА, -и, ж. Статья из словаря, собранного здесь же."
  desk_close_viewer
  [[ -f "$USER_DIR/CFiles/history.trv" ]] || desk_fail "no history in the user's folder"
  [[ ! -e "$XDG_RUNTIME_DIR/lexmira" ]] || desk_fail "the runtime folder was used"
}

scenario_no_home() {
  fresh_session
  unset HOME XDG_RUNTIME_DIR
  export TMPDIR="$DESK_TMP/tmp"
  mkdir -p "$TMPDIR"
  open_edition tarvel "$CAPTION_TARVEL" "$DESK_TMP/elsewhere"
  expect_article "1 АПРЕЛЯ, в знач. сущ."
  desk_close_viewer
  local histories=("$TMPDIR"/lexmira-tarvel.*/CFiles/history.trv)
  [[ -f "${histories[0]}" ]] || desk_fail "no history in a private folder under $TMPDIR"
}

case "$SCENARIO" in
  empty_home | data_in_cwd | user_dictionary | no_home) ;;
  *)
    echo "unknown scenario: $SCENARIO" >&2
    exit 2
    ;;
esac
[[ -x "$TREE/bin/lexmira-tarvel" ]] || { echo "no installation at $TREE" >&2; exit 1; }
desk_init "installed_$SCENARIO"
desk_start_display
"scenario_$SCENARIO"
desk_pass
