#!/usr/bin/env bash
# One desktop scenario against the real viewer under Xvfb, driven with xdotool and checked by
# what shows on the screen, on the clipboard and in the history file.
#
#   run_desktop_test.sh SCENARIO TARVEL_BIN MIRNEL_BIN LOMMER_BIN DEMO_DIR
#
# Scenarios: type_word double_click keys_and_wheel history_restart focus_follows_mouse editions
#            keyboard_layout toolkit_options about signals software_drawing
# Exit status: 0 pass, 1 fail, 77 skipped (no X tools on this machine).
set -uo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=desktop_lib.sh
source "$HERE/desktop_lib.sh"

if (($# != 5)); then
  echo "usage: $0 SCENARIO TARVEL_BIN MIRNEL_BIN LOMMER_BIN DEMO_DIR" >&2
  exit 2
fi
SCENARIO="$1" TARVEL="$2" MIRNEL="$3" LOMMER="$4" DESK_DEMO="$5"

CAPTION_TARVEL="Тарвельский словарь русской речи. Под редакцией И. П. Ольховского"
CAPTION_MIRNEL="Мирнельский объяснительный словарь ремёсел и искусств. Под редакцией Г. С. Верескова"
CAPTION_LOMMER="Ломмеровский словарь нынешнего слова. Составители Е. Д. Крапивина и Н. О. Тальберг"
SELECTION_COLOUR="#308CC6"  # the toolkit's highlight: the list's current row
ARTICLE_SELECTION="#338FFF"  # the engine's selection in a focused article

# Empties the entry box and types TEXT into it, with the pointer parked away from the window
# so that no focus rule of the pointer interferes; waits for the article to settle.
type_into_entry() {
  local before
  before="$(desk_article_sum)"
  desk_click "$ENTRY_X" "$ENTRY_Y"
  desk_key ctrl+a BackSpace
  desk_park_pointer
  desk_type "$1"
  desk_wait_article_changed "$before" || desk_fail "typing '$1' showed no new article"
}

# The list's highlighted rows in a fresh screenshot, space-separated.
highlighted_rows() {
  local shot="$DESK_TMP/rows.png"
  desk_shot "$shot"
  desk_highlight_rows "$shot" | tr '\n' ' ' | sed 's/ $//'
}

# Checks the one highlighted row lies inside the word list and is one row high.
expect_highlight_in_list() {
  local shot="$1" box w h x y
  box="$(desk_colour_box "$shot" "$SELECTION_COLOUR")"
  [[ -n "$box" ]] || desk_fail "no highlighted row anywhere on the screen"
  read -r w h x y <<<"$box"
  local left=$((WIN_X + LIST_X)) top=$((WIN_Y + LIST_Y))
  local right=$((WIN_X + LIST_X + LIST_W)) bottom=$((WIN_Y + WIN_H))
  ((x >= left && x + w <= right && y >= top && y + h <= bottom)) ||
    desk_fail "the highlight ${w}x$h at $x,$y lies outside the word list ($left,$top-$right,$bottom)"
  ((h == ROW_H)) || desk_fail "the highlight is $h px high, not one row of $ROW_H"
}

# The number of pixels in the article area drawn in the colour of a focused selection.
article_selected_pixels() {
  convert "$1" -crop "${ART_W}x${ART_H}+$((WIN_X + ART_X))+$((WIN_Y + ART_Y))" +repage \
    -alpha off -fill black +opaque "$ARTICLE_SELECTION" -fill white -opaque "$ARTICLE_SELECTION" \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}

# Ctrl+A, then whether the article shows a selection: true once the article has the focus.
article_takes_select_all() {
  local shot="$DESK_TMP/select-all.png"
  desk_key ctrl+a
  desk_shot "$shot"
  (($(article_selected_pixels "$shot") > 500))
}

# Waits until the list's highlighted rows are ROWS.
wait_highlighted_rows() {
  local wanted="$1" i
  for ((i = 0; i < 50; i++)); do
    [[ "$(highlighted_rows)" == "$wanted" ]] && return 0
    sleep 0.1
  done
  return 1
}

# The first article line's words; double-clicks the N-th (from 1); prints nothing.
double_click_word() {
  local n="$1" shot="$DESK_TMP/words.png" top bottom left right
  desk_shot "$shot"
  read -r top bottom < <(desk_article_lines "$shot" | head -n 1)
  [[ -n "${top:-}" ]] || desk_fail "no text line in the article"
  read -r left right < <(desk_line_words "$shot" "$top" "$bottom" | sed -n "${n}p")
  [[ -n "${left:-}" ]] || desk_fail "the article's first line has fewer than $n words"
  desk_log "double-click on word $n at x $left-$right, y $top-$bottom"
  desk_double_click "$(((left + right) / 2))" "$(((top + bottom) / 2))"
}

# desk_history_lines WORKDIR: the history file's items, one a line, BOM and CR removed.
history_items() {
  sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' "$1/CFiles/history.trv"
}

# Checks the history file's bytes: a UTF-8 byte-order mark, every line ended by CR LF.
expect_history_format() {
  local file="$1/CFiles/history.trv"
  [[ -f "$file" ]] || desk_fail "no history file at $file"
  [[ "$(head -c 3 "$file" | od -An -tx1 | tr -d ' \n')" == "efbbbf" ]] ||
    desk_fail "the history file does not start with a UTF-8 byte-order mark"
  [[ "$(tail -c 2 "$file" | od -An -tx1 | tr -d ' \n')" == "0d0a" ]] ||
    desk_fail "the history file's last line is not ended by CR LF"
  local lf cr crlf
  lf="$(tr -cd '\n' <"$file" | wc -c)"
  cr="$(tr -cd '\r' <"$file" | wc -c)"
  crlf="$(grep -c $'\r$' "$file")"
  ((lf == cr && crlf == lf)) || desk_fail "the history file has line ends other than CR LF"
}

# Looks up БОРЩ, double-clicks the word "Суп" of its first line; checks the entry box, the
# article shown and returns with СУП on view. Sets SOUP_SUM, the settled article's digest.
look_up_soup_from_borscht() {
  type_into_entry "борщ"
  local borscht
  borscht="$(desk_article_sum)"
  # БОРЩ, -а, м. Суп ...: the fourth word of the first line.
  double_click_word 4
  desk_park_pointer
  desk_wait_article_changed "$borscht" || desk_fail "the double-click showed no new article"
  SOUP_SUM="$(desk_article_sum)"
  local entry
  entry="$(desk_entry_text)"
  [[ "$entry" == "суп" ]] || desk_fail "the entry box holds '$entry' after the double-click, not 'суп'"
}

scenario_type_word() {
  local dir shot
  dir="$(desk_workdir tarvel)"
  desk_open_viewer "$TARVEL" "$dir" "Тарвельский"
  local first_rows
  first_rows="$(highlighted_rows)"
  [[ "$first_rows" == "0" ]] || desk_fail "at start the highlighted row is '$first_rows', not the first"

  type_into_entry "ёж"
  shot="$DESK_TMP/ezh.png"
  desk_shot "$shot"
  expect_highlight_in_list "$shot"
  local rows
  rows="$(desk_highlight_rows "$shot" | tr '\n' ' ' | sed 's/ $//')"
  [[ "$rows" =~ ^[0-9]+$ && "$rows" != 0 ]] ||
    desk_fail "after typing the highlighted rows are '$rows': not one row away from the top"
  local entry
  entry="$(desk_entry_text)"
  [[ "$entry" == "ёж" ]] || desk_fail "the entry box holds '$entry', not 'ёж'"

  # Select the whole article and copy it through the article's popup menu.
  desk_click 500 300
  desk_poll 30 0.2 article_takes_select_all || desk_fail "Ctrl+A in the article selected nothing"
  desk_copy_from_article 500 300
  local text="$DESK_COPIED"
  [[ "$text" == "ЁЖ, ежа, м. Небольшой лесной зверёк"* ]] ||
    desk_fail "the copied article begins '${text:0:60}', not with its headword 'ЁЖ'"
  [[ "$text" == *"ежовый, -ая, -ое."* ]] || desk_fail "the copied article is not whole: '${text: -60}'"
  desk_close_viewer
}

scenario_double_click() {
  local dir
  dir="$(desk_workdir tarvel)"
  desk_open_viewer "$TARVEL" "$dir" "Тарвельский"
  look_up_soup_from_borscht
  # The article shown is СУП's: looking it up by typing, after another word, draws the same.
  type_into_entry "дом"
  type_into_entry "суп"
  [[ "$(desk_article_sum)" == "$SOUP_SUM" ]] ||
    desk_fail "the article the double-click showed is not the one typing 'суп' shows"
  desk_close_viewer
  local top
  top="$(history_items "$dir" | head -n 1)"
  [[ "$top" == "борщ" ]] || desk_fail "the history's top item is '$top', not 'борщ'"
}

scenario_keys_and_wheel() {
  local dir r0 rows before
  dir="$(desk_workdir tarvel)"
  desk_open_viewer "$TARVEL" "$dir" "Тарвельский"
  type_into_entry "дача"
  r0="$(highlighted_rows)"
  [[ "$r0" =~ ^[0-9]+$ ]] || desk_fail "after typing, the highlighted rows are '$r0'"

  # Down and Up in the entry box: one row each way, a new article each time.
  local step expected key
  for step in "Down 1" "Down 2" "Up 1" "Up 0"; do
    read -r key expected <<<"$step"
    before="$(desk_article_sum)"
    desk_key "$key"
    desk_wait_article_changed "$before" || desk_fail "$key showed no new article"
    rows="$(highlighted_rows)"
    [[ "$rows" == "$((r0 + expected))" ]] ||
      desk_fail "after $key the highlighted row is '$rows', not $((r0 + expected))"
  done

  # Alt+Down neither moves the list nor opens the drop-down. The Down after it is handled only
  # once Alt+Down has been: one row from r0 then shows that Alt+Down did nothing.
  before="$(desk_article_sum)"
  desk_key alt+Down
  desk_key Down
  desk_wait_article_changed "$before" || desk_fail "Down after Alt+Down showed no new article"
  [[ -z "$(desk_popup_window)" ]] || desk_fail "Alt+Down opened a window"
  rows="$(highlighted_rows)"
  [[ "$rows" == "$((r0 + 1))" ]] || desk_fail "after Alt+Down and Down the row is '$rows', not $((r0 + 1))"
  before="$(desk_article_sum)"
  desk_key Up
  desk_wait_article_changed "$before" || desk_fail "Up showed no new article"

  # The wheel over the list, with the entry box focused: one row per notch.
  desk_move 100 300
  for step in "5 1" "5 2" "4 1"; do
    read -r key expected <<<"$step"
    before="$(desk_article_sum)"
    xdotool click "$key"
    desk_wait_article_changed "$before" || desk_fail "wheel button $key showed no new article"
    rows="$(highlighted_rows)"
    [[ "$rows" == "$((r0 + expected))" ]] ||
      desk_fail "after wheel button $key the highlighted row is '$rows', not $((r0 + expected))"
  done

  # Over the article the wheel never reaches the entry box. Back over the list, the pointer gives
  # the entry box the focus and the next turn moves the list one row: had the turn over the
  # article moved it too, the list would stand two rows on.
  local r1
  r1="$(highlighted_rows)"
  desk_move 500 300
  xdotool click 5
  desk_move 100 300
  before="$(desk_article_sum)"
  xdotool click 5
  desk_wait_article_changed "$before" || desk_fail "the wheel back over the list showed no new article"
  rows="$(highlighted_rows)"
  [[ "$rows" == "$((r1 + 1))" ]] ||
    desk_fail "after a turn over the article and one over the list the row is '$rows', not $((r1 + 1))"

  # With the list focused, the first turn over a long article only brings the focus in; the
  # next turns scroll it. Turns are sent until the article scrolls, however long each takes to
  # show; it must then stand exactly one turn short of their number.
  type_into_entry "дом"
  rows="$(highlighted_rows)"
  desk_click 100 $((LIST_Y + 2 + rows * ROW_H + ROW_H / 2))  # the current row: no new article
  desk_move 500 300
  local top turns=0
  top="$(desk_article_sum)"
  while ((turns < 8)); do
    xdotool click 5
    ((++turns))
    desk_poll 10 0.2 article_differs_from "$top" && break
  done
  article_differs_from "$top" || desk_fail "$turns wheel turns over the article did not scroll it"
  desk_wait_article_settled || desk_fail "the scrolled article did not settle"
  desk_log "the article scrolled after $turns turns"
  ((turns >= 2)) || desk_fail "the first wheel turn over the article scrolled it"
  [[ "$(highlighted_rows)" == "$rows" ]] || desk_fail "scrolling the article moved the list"
  # Now focused, the article takes every turn: turns - 2 back up leave it scrolled, one more
  # brings it to the top.
  local back scrolled
  scrolled="$(desk_article_sum)"
  if ((turns > 2)); then
    for ((back = 0; back < turns - 2; back++)); do xdotool click 4; done
    desk_wait_article_changed "$scrolled" || desk_fail "$((turns - 2)) turns up did not scroll"
  fi
  article_differs_from "$top" ||
    desk_fail "$((turns - 2)) turns up after $turns down reached the top: more than one was withheld"
  xdotool click 4
  desk_poll 25 0.2 article_is "$top" ||
    desk_fail "$((turns - 1)) turns up after $turns down did not reach the top: none was withheld"
  desk_close_viewer
}

article_differs_from() { [[ "$(desk_article_sum)" != "$1" ]]; }
article_is() { [[ "$(desk_article_sum)" == "$1" ]]; }

scenario_history_restart() {
  local dir
  dir="$(desk_workdir tarvel)"
  # A first run in a fresh folder creates the folder and an empty history.
  desk_open_viewer "$TARVEL" "$dir" "Тарвельский"
  [[ -f "$dir/CFiles/history.trv" && ! -s "$dir/CFiles/history.trv" ]] ||
    desk_fail "the first start did not create an empty CFiles/history.trv"
  look_up_soup_from_borscht
  desk_close_viewer
  expect_history_format "$dir"
  [[ "$(history_items "$dir")" == "борщ" ]] ||
    desk_fail "the history holds '$(history_items "$dir" | tr '\n' '|')', not just 'борщ'"

  # Older items written by hand, in upper case, below the saved one.
  printf 'ДАЧА\r\nёлка\r\n' >>"$dir/CFiles/history.trv"

  desk_open_viewer "$TARVEL" "$dir" "Тарвельский"
  local entry
  entry="$(desk_entry_text)"
  [[ -z "$entry" ]] || desk_fail "after the restart the entry box holds '$entry'"
  # F4 opens the drop-down; the second item, picked by the keyboard, is looked up.
  desk_key F4
  desk_poll 50 0.1 desk_menu_open || desk_fail "F4 did not open the drop-down list"
  local before
  before="$(desk_article_sum)"
  desk_key Down
  desk_key Return
  desk_wait_article_changed "$before" || desk_fail "picking a history item showed no article"
  desk_poll 50 0.1 desk_menu_closed || desk_fail "the drop-down stayed open after Return"
  entry="$(desk_entry_text)"
  case "$entry" in
    борщ | дача) ;;
    *) desk_fail "picking from the drop-down gave '$entry', not a history item" ;;
  esac
  local dacha_or_borscht="$entry"
  # The drop-down's first item after the restart is the word saved before it.
  desk_key F4
  desk_poll 50 0.1 desk_menu_open || desk_fail "F4 did not open the drop-down list again"
  desk_key Home
  desk_key Return
  desk_poll 50 0.1 desk_menu_closed || desk_fail "the drop-down stayed open after Return"
  entry="$(desk_entry_text)"
  [[ "$entry" == "борщ" ]] || desk_fail "the drop-down's first item is '$entry', not 'борщ' (then '$dacha_or_borscht')"
  desk_close_viewer
  expect_history_format "$dir"
  [[ "$(history_items "$dir" | tr '\n' '|')" == "борщ|дача|ёлка|" ]] ||
    desk_fail "the history written at close is '$(history_items "$dir" | tr '\n' '|')'"
}

scenario_focus_follows_mouse() {
  local dir
  dir="$(desk_workdir tarvel)"
  desk_open_viewer "$TARVEL" "$dir" "Тарвельский"
  type_into_entry "ёж"
  # With the list focused, resting over the article (several ticks of the 300 ms timer) leaves
  # the focus where it is: Down afterwards moves the list.
  local rows before
  rows="$(highlighted_rows)"
  desk_click 100 $((LIST_Y + 2 + rows * ROW_H + ROW_H / 2))
  desk_move 500 300
  sleep 1  # the rest itself: a person's pause over the article
  before="$(desk_article_sum)"
  desk_key Down
  desk_wait_article_changed "$before" || desk_fail "Down after resting over the article moved nothing"
  [[ "$(highlighted_rows)" == "$((rows + 1))" ]] ||
    desk_fail "after resting over the article, Down did not reach the focused list"
  (($(article_selected_pixels "$DESK_TMP/rows.png") == 0)) ||
    desk_fail "the article shows a selection it was never given"

  # With the entry box focused, resting over the article moves the focus into the document:
  # Ctrl+A then selects the article.
  type_into_entry "ёж"
  desk_click "$ENTRY_X" "$ENTRY_Y"
  desk_move 500 300
  desk_poll 30 0.2 article_takes_select_all ||
    desk_fail "resting over the article never brought the focus into it"
  desk_copy_from_article 500 300
  local text="$DESK_COPIED"
  [[ "$text" == "ЁЖ, ежа, м."* ]] || desk_fail "the clipboard holds '${text:0:60}', not the article"
  desk_close_viewer
}

scenario_editions() {
  local edition binary caption dir
  for edition in tarvel mirnel lommer; do
    case "$edition" in
      tarvel) binary="$TARVEL" caption="$CAPTION_TARVEL" ;;
      mirnel) binary="$MIRNEL" caption="$CAPTION_MIRNEL" ;;
      lommer) binary="$LOMMER" caption="$CAPTION_LOMMER" ;;
    esac
    dir="$(desk_workdir "$edition")"
    desk_open_viewer "$binary" "$dir"
    local name
    name="$(xdotool getwindowname "$WID")"
    [[ "$name" == "$caption" ]] || desk_fail "$edition's caption is '$name', not '$caption'"
    desk_close_viewer
  done

  # Started without its data (an empty folder, or one with another edition's data only), each
  # edition says so in a message box and ends after OK, leaving nothing behind.
  local other
  for edition in tarvel mirnel lommer; do
    case "$edition" in
      tarvel) binary="$TARVEL" other=lommer ;;
      mirnel) binary="$MIRNEL" other=tarvel ;;
      lommer) binary="$LOMMER" other=mirnel ;;
    esac
    local empty="$DESK_TMP/empty-$edition"
    mkdir -p "$empty"
    local foreign
    foreign="$(desk_workdir "$other")"
    for dir in "$empty" "$foreign"; do
      desk_start "$binary" "$dir"
      WID="$(desk_wait_window "$DESK_APP_PID")" || desk_fail "$edition showed no message without data"
      desk_poll 100 0.1 desk_window_origin "$WID"
      desk_shot "$DESK_TMP/no-data-$edition.png"
      local w h
      w="$WIN_W" h="$WIN_H"
      ((w < 600 && h < 300)) || desk_fail "$edition without data showed a ${w}x$h window, not a message box"
      local title
      title="$(xdotool getwindowname "$WID")"
      [[ "$title" == "lexmira-$edition" ]] ||
        desk_fail "$edition's message box is titled '$title', not with the application's title"
      # The box's face below its title bar: the same message for every edition and folder.
      local face
      face="$(desk_region_sum 0 0 "$w" "$h")"
      [[ -z "${NO_DATA_FACE:-}" || "$face" == "$NO_DATA_FACE" ]] ||
        desk_fail "$edition's message box differs from the first edition's"
      NO_DATA_FACE="$face"
      xdotool windowactivate --sync "$WID" 2>/dev/null
      desk_key Return
      desk_wait_exit "$DESK_APP_PID" || desk_fail "$edition did not end after OK"
      [[ ! -e "$dir/CFiles" ]] || desk_fail "$edition created CFiles without its data"
    done
  done
}

# The keyboard group that the X server has locked, or nothing without the key helper.
locked_group() { "$DESK_KEYS" group; }
group_is() { [[ "$(locked_group)" == "$1" ]]; }

# Right after start, the keys of a Russian user's keyboard type Cyrillic: the viewer locked the
# Russian group of "us,ru". With "us" alone it changes nothing. The keys are pressed in whatever
# group is locked (xdotool would lock the group each of its keys needs).
scenario_keyboard_layout() {
  [[ -x "${DESK_KEYS:-}" ]] || {
    echo "desktop test skipped: no key helper (libx11-dev, libxtst-dev)" >&2
    exit "$DESK_SKIP"
  }
  local dir entry before
  group_is 0 || desk_fail "the display starts in group $(locked_group), not 0"
  dir="$(desk_workdir tarvel)"
  desk_open_viewer "$TARVEL" "$dir" "Тарвельский"
  desk_poll 50 0.1 group_is 1 || desk_fail "the viewer left group $(locked_group) locked, not 1 (ru)"
  # The keys that carry Д, О, М in the Russian layout.
  before="$(desk_article_sum)"
  "$DESK_KEYS" press l j v || desk_fail "the key helper failed"
  desk_wait_article_changed "$before" || desk_fail "typing on the keys showed no new article"
  entry="$(desk_entry_text)"
  [[ "$entry" == "дом" ]] || desk_fail "the keys typed '$entry', not 'дом'"
  desk_log "us,ru: group 1 locked, the keys typed 'дом'"
  desk_close_viewer

  setxkbmap -layout us -option '' || desk_fail "setxkbmap failed"
  "$DESK_KEYS" lock 0 && group_is 0 || desk_fail "cannot lock group 0 again"
  desk_log "us alone"
  dir="$(desk_workdir tarvel)"
  desk_open_viewer "$TARVEL" "$dir" "Тарвельский"
  group_is 0 || desk_fail "with one layout the viewer locked group $(locked_group)"
  "$DESK_KEYS" press l j v || desk_fail "the key helper failed"
  entry="$(desk_entry_text)"
  [[ "$entry" == "ljv" ]] || desk_fail "with one layout the keys typed '$entry', not 'ljv'"
  desk_close_viewer
}

# The toolkit's own options on the command line change nothing: -reverse would put the word list
# on the right, the style sheet would paint the window magenta.
scenario_toolkit_options() {
  local dir sheet shot rows
  dir="$(desk_workdir tarvel)"
  sheet="$DESK_TMP/magenta.qss"
  printf '* { background: #FF00FF; color: #FF00FF; }\n' >"$sheet"
  desk_open_viewer "$TARVEL" "$dir" "Тарвельский" -reverse -stylesheet "$sheet" -style windows
  rows="$(highlighted_rows)"
  [[ "$rows" == "0" ]] || desk_fail "the word list's first row is not highlighted on the left: '$rows'"
  shot="$DESK_TMP/options.png"
  desk_shot "$shot"
  [[ -z "$(desk_colour_box "$shot" "#FF00FF")" ]] || desk_fail "the style sheet was applied"
  local before
  before="$(desk_article_sum)"
  desk_click "$ENTRY_X" "$ENTRY_Y"
  desk_park_pointer
  desk_type "ёж"
  desk_wait_article_changed "$before" || desk_fail "typing at the entry box's place found nothing"
  desk_close_viewer
}

# The About dialog has its design size and its frame is centred over the main window's frame.
scenario_about() {
  local dir about main_cx main_cy
  dir="$(desk_workdir tarvel)"
  desk_open_viewer "$TARVEL" "$dir" "Тарвельский"
  desk_frame "$WID" || desk_fail "no frame for the main window"
  main_cx=$((FRAME_X * 2 + FRAME_W)) main_cy=$((FRAME_Y * 2 + FRAME_H))  # twice the centre
  desk_click 227 27  # the "?" button
  desk_poll 50 0.1 desk_menu_open || desk_fail "no About dialog"
  about="$(desk_popup_window)"
  [[ "$(xdotool getwindowname "$about")" == "О программе" ]] || desk_fail "another window than About opened"
  # Placed as it opens; the frame is known once the window manager has drawn it.
  desk_poll 50 0.1 about_centred "$about" "$main_cx" "$main_cy" ||
    desk_fail "the About dialog is ${CLIENT_W:-?}x${CLIENT_H:-?} with its frame off the main" \
      "window's centre by ($((${ABOUT_DX:-0} / 2)), $((${ABOUT_DY:-0} / 2)))"
  xdotool windowactivate --sync "$about" 2>/dev/null
  desk_key alt+F4
  desk_poll 50 0.1 about_closed "$about" || desk_fail "Alt+F4 did not close the About dialog"
  desk_close_viewer
}

# about_centred WID CX2 CY2: the dialog is 280 x 130 and its frame's centre (twice it: CX2, CY2)
# is the main window's, to a pixel; sets ABOUT_DX, ABOUT_DY (twice the offset).
about_centred() {
  desk_frame "$1" || return 1
  ABOUT_DX=$((FRAME_X * 2 + FRAME_W - $2)) ABOUT_DY=$((FRAME_Y * 2 + FRAME_H - $3))
  ((CLIENT_W == 280 && CLIENT_H == 130)) &&
    ((ABOUT_DX >= -2 && ABOUT_DX <= 2 && ABOUT_DY >= -2 && ABOUT_DY <= 2))
}

about_closed() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }

# A logout (SIGHUP), kill (SIGTERM) or Ctrl+C (SIGINT) closes the viewer as Alt+F4 does: the
# history is written at the end, here from a Windows-1251 file in upper case to UTF-8 in lower
# case. The SIGTERM comes while the About dialog is open.
scenario_signals() {
  local signal dir
  for signal in TERM HUP INT; do
    dir="$(desk_workdir tarvel)"
    mkdir -p "$dir/CFiles"
    printf '\xCA\xCE\xD2\r\n\xC4\xC0\xD7\xC0\r\n' >"$dir/CFiles/history.trv"  # КОТ, ДАЧА
    desk_open_viewer "$TARVEL" "$dir" "Тарвельский"
    if [[ "$signal" == TERM ]]; then
      desk_click 227 27
      desk_poll 50 0.1 desk_menu_open || desk_fail "no About dialog before SIGTERM"
    fi
    kill -s "$signal" "$DESK_APP_PID"
    desk_wait_exit "$DESK_APP_PID" || desk_fail "the viewer did not end on SIG$signal"
    ((DESK_EXIT_STATUS == 0)) || desk_fail "the viewer ended on SIG$signal with status $DESK_EXIT_STATUS"
    expect_history_format "$dir"
    [[ "$(history_items "$dir" | tr '\n' '|')" == "кот|дача|" ]] ||
      desk_fail "after SIG$signal the history is '$(history_items "$dir" | tr '\n' '|')'"
  done
}

desk_init "$SCENARIO"
# On a display that can only rasterise in software (Xvfb has no direct rendering), the viewer
# loads no OpenGL driver: its window and the article are drawn in software, and keep changing.
scenario_software_drawing() {
  unset QT_QUICK_BACKEND QSG_RHI_BACKEND QT_XCB_GL_INTEGRATION LIBGL_ALWAYS_SOFTWARE
  local dir driver
  dir="$(desk_workdir tarvel)"
  desk_open_viewer "$TARVEL" "$dir" "Тарвельский"
  driver="$(grep -oE '[^/ ]*(_dri\.so|libGLX_mesa[^ ]*|libEGL_mesa[^ ]*|libLLVM[^ ]*)' \
    "/proc/$DESK_APP_PID/maps" | sort -u | tr '\n' ' ')"
  [[ -z "$driver" ]] || desk_fail "the viewer loaded an OpenGL driver: $driver"
  type_into_entry "ёж"
  type_into_entry "дом"
  desk_close_viewer
}

case "$SCENARIO" in
  type_word | double_click | keys_and_wheel | history_restart | focus_follows_mouse | editions) ;;
  keyboard_layout | toolkit_options | about | signals) ;;
  software_drawing) ;;
  *) echo "unknown scenario: $SCENARIO" >&2; exit 2 ;;
esac
for binary in "$TARVEL" "$MIRNEL" "$LOMMER"; do
  [[ -x "$binary" ]] || desk_fail "not an executable: $binary"
done
desk_start_display
# Cyrillic in the keymap's second group: xdotool types it without remapping keys on the fly,
# which loses characters.
setxkbmap -layout us,ru -option '' || desk_fail "setxkbmap failed"
"scenario_$SCENARIO"
desk_pass
