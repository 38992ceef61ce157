# Shared helpers of the desktop tests: a private X display with a window manager, the viewer
# started in a throw-away working folder, and what a person does and sees there.
# Sourced by the scenario scripts; every helper that waits polls with a bound.

DESK_SKIP=77  # CTest's skip code for a machine without the X tools

desk_log() { printf '[%s] %s\n' "$(date +%T)" "$*" >&2; }

# Fails the scenario with a message and a screenshot of the display for the post-mortem.
desk_fail() {
  desk_log "FAIL: $*"
  if [[ -n "${DISPLAY:-}" && -n "${DESK_TMP:-}" ]]; then
    local keep="${DESK_FAIL_SHOT_DIR:-/tmp}/desktop-failure-${DESK_SCENARIO:-scenario}-$$.png"
    if desk_shot "$keep" 2>/dev/null; then desk_log "screenshot kept at $keep"; fi
  fi
  exit 1
}

desk_require_tools() {
  local tool missing=()
  for tool in Xvfb xdotool xclip openbox xwd convert xdpyinfo xprop xwininfo timeout; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  if ((${#missing[@]})); then
    echo "desktop test skipped: missing ${missing[*]} (scripts/install-deps.sh installs them)" >&2
    exit "$DESK_SKIP"
  fi
}

DESK_PIDS=()
DESK_TMP=""

desk_cleanup() {
  local i
  for ((i = ${#DESK_PIDS[@]} - 1; i >= 0; i--)); do
    kill "${DESK_PIDS[i]}" 2>/dev/null
  done
  for ((i = ${#DESK_PIDS[@]} - 1; i >= 0; i--)); do
    local n=0
    while kill -0 "${DESK_PIDS[i]}" 2>/dev/null && ((n++ < 50)); do sleep 0.1; done
    kill -9 "${DESK_PIDS[i]}" 2>/dev/null
  done
  [[ -n "$DESK_TMP" && -d "$DESK_TMP" ]] && rm -rf "$DESK_TMP"
}

# desk_init SCENARIO: temp folder, cleanup trap, the environment WebEngine needs here.
desk_init() {
  DESK_SCENARIO="$1"
  desk_require_tools
  DESK_TMP="$(mktemp -d "${TMPDIR:-/tmp}/lexmira-desktop.XXXXXX")"
  trap desk_cleanup EXIT
  trap 'exit 130' INT TERM
  if [[ "$(id -u)" -eq 0 ]]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
  export QT_QPA_PLATFORM=xcb
  unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR
  export LC_ALL=C.UTF-8
}

# desk_poll TRIES DELAY COMMAND...: runs COMMAND until it succeeds, at most TRIES times.
desk_poll() {
  local tries="$1" delay="$2" i
  shift 2
  for ((i = 0; i < tries; i++)); do
    "$@" && return 0
    sleep "$delay"
  done
  return 1
}

# Starts Xvfb on the first free display from :120 on, then openbox; exports DISPLAY.
# A display counts as ours only when its lock file names our server's pid.
desk_start_display() {
  local n pid lock
  for ((n = 120; n < 200; n++)); do
    lock="/tmp/.X$n-lock"
    [[ -e "$lock" || -e "/tmp/.X11-unix/X$n" ]] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$DESK_TMP/xvfb.log" 2>&1 &
    pid=$!
    local i ok=0
    for ((i = 0; i < 100; i++)); do
      kill -0 "$pid" 2>/dev/null || break
      if [[ -e "$lock" ]] && [[ "$(tr -d ' \n' <"$lock" 2>/dev/null)" == "$pid" ]] &&
         DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
        ok=1
        break
      fi
      sleep 0.1
    done
    if ((ok)); then
      DESK_PIDS+=("$pid")
      export DISPLAY=":$n"
      break
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  [[ -n "${DISPLAY:-}" ]] || desk_fail "no free X display between :120 and :199"
  desk_log "Xvfb on $DISPLAY"
  openbox --sm-disable >"$DESK_TMP/openbox.log" 2>&1 &
  DESK_PIDS+=("$!")
  desk_poll 100 0.1 desk_wm_running || desk_fail "openbox did not come up"
  # The pointer rests in a corner the viewer's window never covers.
  xdotool mousemove 1270 1010
}

desk_wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# desk_workdir EDITION: a private copy of the demo working folder; prints its path.
desk_workdir() {
  local edition="$1" dir="$DESK_TMP/work-$1-$RANDOM"
  mkdir -p "$dir"
  cp -r "$DESK_DEMO/$edition/$edition" "$dir/" || desk_fail "no demo data for $edition in $DESK_DEMO"
  printf '%s\n' "$dir"
}

# desk_start BINARY WORKDIR [ARG...]: starts the viewer there; sets DESK_APP_PID. Every signal
# takes its default action, as for a program started from a desktop or a terminal (a background
# job of a script would otherwise ignore SIGINT).
desk_start() {
  local binary="$1" dir="$2"
  shift 2
  (cd "$dir" && exec env --default-signal "$binary" "$@") >"$DESK_TMP/app-$$-$RANDOM.log" 2>&1 &
  DESK_APP_PID=$!
  DESK_PIDS+=("$DESK_APP_PID")
}

# desk_find_window PID [NAME_REGEX]: prints the id of a visible window of PID.
desk_find_window() {
  local pid="$1" name="${2:-.}"
  xdotool search --onlyvisible --pid "$pid" --name "$name" 2>/dev/null | head -n 1
}

# desk_wait_window PID [NAME_REGEX] [TRIES]: waits for a visible window; prints its id.
desk_wait_window() {
  local pid="$1" name="${2:-.}" tries="${3:-600}" i wid
  for ((i = 0; i < tries; i++)); do
    wid="$(desk_find_window "$pid" "$name")"
    if [[ -n "$wid" ]]; then
      printf '%s\n' "$wid"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# desk_window_origin WID: sets WIN_X, WIN_Y (the client area's top-left on the screen) and
# WIN_W, WIN_H.
desk_window_origin() {
  local info
  info="$(xwininfo -id "$1" 2>/dev/null)" || return 1
  WIN_X="$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")"
  WIN_Y="$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")"
  WIN_W="$(awk '/^ *Width:/ {print $NF}' <<<"$info")"
  WIN_H="$(awk '/^ *Height:/ {print $NF}' <<<"$info")"
  [[ -n "$WIN_X" && -n "$WIN_Y" ]]
}

# The main window's parts, in client coordinates, at the design size.
ENTRY_X=100 ENTRY_Y=27         # inside the entry box's edit field
LIST_X=8 LIST_Y=48 LIST_W=233  # the word list's top-left and width
ROW_H=19                       # the list's rows follow each other every 19 px
ART_X=245 ART_Y=17             # the article view's top-left
ART_W=523 ART_H=471

# desk_open_viewer BINARY WORKDIR [NAME_REGEX [ARG...]]: starts the viewer, waits for its main
# window and its first article; sets WID and the window origin.
desk_open_viewer() {
  local binary="$1" dir="$2" name="${3:-.}"
  shift 2
  (($# > 0)) && shift
  desk_start "$binary" "$dir" "$@"
  WID="$(desk_wait_window "$DESK_APP_PID" "$name")" ||
    desk_fail "the main window of $(basename "$binary") did not appear"
  desk_poll 100 0.1 desk_window_origin "$WID" || desk_fail "no geometry for window $WID"
  desk_log "window $WID at $WIN_X,$WIN_Y size ${WIN_W}x$WIN_H: $(xdotool getwindowname "$WID")"
  xdotool windowactivate --sync "$WID" 2>/dev/null || xdotool windowfocus "$WID"
  desk_wait_article_settled || desk_fail "the first article was not drawn"
}

# --- The pointer and the keyboard, in client coordinates of WID ---

# desk_pointer_to X Y: moves the pointer to a screen point and returns once it is there, so a
# click that follows lands where it was meant (xdotool's own --sync stalls for seconds when the
# pointer is there already).
desk_pointer_to() {
  xdotool mousemove "$1" "$2"
  desk_poll 100 0.02 desk_pointer_at "$1" "$2"
}
desk_pointer_at() { [[ "$(xdotool getmouselocation 2>/dev/null)" == "x:$1 y:$2 "* ]]; }

desk_move() { desk_pointer_to "$((WIN_X + $1))" "$((WIN_Y + $2))"; }
desk_click() { desk_move "$1" "$2"; xdotool click "${3:-1}"; }
desk_double_click() { desk_move "$1" "$2"; xdotool click --repeat 2 --delay 80 1; }
desk_park_pointer() { desk_pointer_to 1270 1010; }
desk_key() { xdotool key --clearmodifiers "$@"; }
desk_type() { xdotool type --delay 120 "$1"; }

# --- What a person sees ---

# desk_shot FILE: a screenshot of the whole display (a WebEngine view cannot grab itself).
desk_shot() { xwd -root -silent | convert xwd:- "$1"; }

# desk_region_sum X Y W H: a digest of the pixels of a client-area rectangle.
desk_region_sum() {
  xwd -root -silent |
    convert xwd:- -crop "${3}x${4}+$((WIN_X + $1))+$((WIN_Y + $2))" +repage -depth 8 rgb:- |
    md5sum | cut -c1-32
}

desk_article_sum() { desk_region_sum "$ART_X" "$ART_Y" "$ART_W" "$ART_H"; }

# Waits until the article area is not blank and stays the same across three looks.
desk_wait_article_settled() {
  local last="" same=0 sum i blank
  blank="$(desk_blank_sum)"
  for ((i = 0; i < 150; i++)); do
    sum="$(desk_article_sum)"
    if [[ "$sum" != "$blank" && "$sum" == "$last" ]]; then
      ((++same >= 2)) && return 0
    else
      same=0
    fi
    last="$sum"
    sleep 0.2
  done
  return 1
}

# The digest of an all-white article area, to tell an empty view from a drawn article.
desk_blank_sum() {
  convert -size "${ART_W}x${ART_H}" xc:white -depth 8 rgb:- | md5sum | cut -c1-32
}

# desk_wait_article_changed OLD_SUM: waits for a new article, drawn and settled.
desk_wait_article_changed() {
  local old="$1" i
  for ((i = 0; i < 150; i++)); do
    [[ "$(desk_article_sum)" != "$old" ]] && break
    sleep 0.1
  done
  ((i < 150)) || return 1
  desk_wait_article_settled
}

# desk_highlight_rows FILE: the list rows (0 = the top visible row) painted in the
# selection colour in screenshot FILE, one a line. A row counts when its average colour is
# clearly blue, whatever the text drawn on it.
desk_highlight_rows() {
  local file="$1" list_h=$((WIN_H - LIST_Y - 7))
  convert "$file" -crop "$((LIST_W - 20))x${list_h}+$((WIN_X + LIST_X + 2))+$((WIN_Y + LIST_Y + 2))" \
    +repage -scale "1x${list_h}!" -depth 8 txt:- |
    awk -F'[(),:]+' -v row_h="$ROW_H" '
      NR > 1 { y = $2; r = $4; g = $5; b = $6
               if (b - r > 60) rows[int(y / row_h)] = 1 }
      END { for (k in rows) print k }' | sort -n
}

# desk_colour_box FILE COLOUR: the bounding box (W H X Y, screen coordinates) of the pixels of
# exactly COLOUR in FILE; nothing when there are none.
desk_colour_box() {
  local box
  box="$(convert "$1" -alpha off -fill black +opaque "$2" -fill white -opaque "$2" \
           -bordercolor black -border 1 -format '%@' info: 2>/dev/null)"
  [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 0
  ((BASH_REMATCH[1] > 0 && BASH_REMATCH[2] > 0)) || return 0
  echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} $((BASH_REMATCH[3] - 1)) $((BASH_REMATCH[4] - 1))"
}

# --- The clipboard ---

DESK_SENTINEL="desktop-test-sentinel"

# Puts a known text on the clipboard, so a copy that did not happen cannot pass.
desk_clipboard_reset() {
  # xclip stays behind to serve the selection: it must not hold a caller's output open.
  printf '%s' "$DESK_SENTINEL" | xclip -selection clipboard -i >/dev/null 2>&1
  desk_poll 20 0.1 desk_clipboard_is "$DESK_SENTINEL"
}

desk_clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }
desk_clipboard_is() { [[ "$(desk_clipboard)" == "$1" ]]; }
desk_clipboard_changed() { [[ "$(desk_clipboard; echo .)" != "$DESK_SENTINEL." ]]; }

# Waits for the clipboard to change from the sentinel; prints its text.
desk_clipboard_wait() {
  desk_poll 50 0.1 desk_clipboard_changed || return 1
  desk_clipboard
}

# The entry box's text, read as a person would: click into it, select all, copy. An empty
# entry copies nothing, so a clipboard left unchanged reads as empty.
desk_entry_text() {
  desk_clipboard_reset
  desk_click "$ENTRY_X" "$ENTRY_Y"
  desk_key ctrl+a
  desk_key ctrl+c
  desk_poll 20 0.1 desk_clipboard_changed || return 0
  desk_clipboard
}

# The article's selection copied through the popup menu: right-click over the article at
# (X, Y), then a click on the menu's one item. Sets DESK_COPIED.
desk_copy_from_article() {
  local x="$1" y="$2" menu info mx my mw mh
  desk_clipboard_reset
  desk_click "$x" "$y" 3
  desk_poll 50 0.1 desk_menu_open || desk_fail "a right-click over the article opened no menu"
  menu="$(desk_popup_window)"
  info="$(xwininfo -id "$menu")" || desk_fail "the menu window went away"
  mx="$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")"
  my="$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")"
  mw="$(awk '/^ *Width:/ {print $NF}' <<<"$info")"
  mh="$(awk '/^ *Height:/ {print $NF}' <<<"$info")"
  desk_pointer_to "$((mx + mw / 2))" "$((my + mh / 2))"
  xdotool click 1
  DESK_COPIED="$(desk_clipboard_wait)" || desk_fail "'Копировать' put nothing on the clipboard"
}

desk_menu_open() { [[ -n "$(desk_popup_window)" ]]; }
desk_menu_closed() { [[ -z "$(desk_popup_window)" ]]; }

# A visible window of the viewer other than its main window: a menu or drop-down, if any.
desk_popup_window() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$DESK_APP_PID" . 2>/dev/null); do
    [[ "$w" == "$WID" ]] && continue
    echo "$w"
    return 0
  done
  return 1
}

# --- The end of a run ---

# desk_close_viewer: Alt+F4 on the main window, then waits for the process to end.
# desk_close_viewer [SECONDS]: Alt+F4 to the main window; the viewer must end within SECONDS
# (20 by default). A key sent while the window manager is still handing over the focus is lost,
# so Alt+F4 goes again every five seconds, the bound counting from the first.
desk_close_viewer() {
  local seconds="${1:-20}" tries
  for ((tries = 0; tries < (seconds + 4) / 5; tries++)); do
    xdotool windowactivate --sync "$WID" 2>/dev/null
    desk_key alt+F4
    desk_wait_exit "$DESK_APP_PID" 50 && return 0
  done
  desk_fail "the viewer did not end within $seconds s of Alt+F4"
}

# desk_wait_exit PID [TENTHS]: waits at most TENTHS tenths of a second (200 by default) for the
# process to end; sets DESK_EXIT_STATUS.
desk_wait_exit() {
  local i
  for ((i = 0; i < ${2:-200}; i++)); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1" 2>/dev/null
      DESK_EXIT_STATUS=$?
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# desk_frame WID: sets FRAME_X, FRAME_Y, FRAME_W, FRAME_H (the window with the frame the window
# manager put round it, in screen coordinates) and CLIENT_W, CLIENT_H (its client area).
desk_frame() {
  local info extents x y
  info="$(xwininfo -id "$1" 2>/dev/null)" || return 1
  x="$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")"
  y="$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")"
  CLIENT_W="$(awk '/^ *Width:/ {print $NF}' <<<"$info")"
  CLIENT_H="$(awk '/^ *Height:/ {print $NF}' <<<"$info")"
  extents="$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null)"
  [[ "$extents" =~ =\ *([0-9]+),\ *([0-9]+),\ *([0-9]+),\ *([0-9]+) ]] || return 1
  FRAME_X=$((x - BASH_REMATCH[1])) FRAME_Y=$((y - BASH_REMATCH[3]))
  FRAME_W=$((CLIENT_W + BASH_REMATCH[1] + BASH_REMATCH[2]))
  FRAME_H=$((CLIENT_H + BASH_REMATCH[3] + BASH_REMATCH[4]))
}

desk_pass() {
  desk_log "PASS: $DESK_SCENARIO"
  exit 0
}

# --- Reading the article's layout from a screenshot ---

# desk_ink_runs FILE AXIS X Y W H GAP: the runs of ink (non-white) along AXIS (x or y) inside a
# client-area rectangle of screenshot FILE, as "START END" (relative to the rectangle), where
# runs closer than GAP pixels are one.
desk_ink_runs() {
  local file="$1" axis="$2" x="$3" y="$4" w="$5" h="$6" gap="$7" scale
  if [[ "$axis" == x ]]; then scale="${w}x1!"; else scale="1x${h}!"; fi
  convert "$file" -crop "${w}x${h}+$((WIN_X + x))+$((WIN_Y + y))" +repage -colorspace gray \
    -negate -scale "$scale" -depth 8 txt:- |
    awk -F'[(),:]+' -v axis="$axis" -v gap="$gap" '
      NR > 1 { pos = (axis == "x") ? $1 : $2; ink = ($4 > 6)
               if (ink && !run) { start = pos; run = 1 }
               if (ink) last = pos
               if (!ink && run && pos - last >= gap) { print start, last; run = 0 } }
      END { if (run) print start, last }'
}

# desk_article_lines FILE: the text lines of the article as "TOP BOTTOM" in client coordinates.
desk_article_lines() {
  desk_ink_runs "$1" y "$((ART_X + 4))" "$ART_Y" "$((ART_W - 8))" "$ART_H" 2 |
    while read -r a b; do echo "$((ART_Y + a)) $((ART_Y + b))"; done
}

# desk_line_words FILE TOP BOTTOM: the words of one text line as "LEFT RIGHT", client x.
desk_line_words() {
  desk_ink_runs "$1" x "$((ART_X + 4))" "$2" "$((ART_W - 8))" "$(($3 - $2 + 1))" 3 |
    while read -r a b; do echo "$((ART_X + 4 + a)) $((ART_X + 4 + b))"; done
}

# --- Windows and memory, for the robustness and soak scripts ---

# desk_windows_of PID: the ids of the visible windows of PID, one a line.
desk_windows_of() { xdotool search --onlyvisible --pid "$1" . 2>/dev/null; }

# desk_only_main_window: the viewer shows its main window WID and nothing else.
desk_only_main_window() { [[ "$(desk_windows_of "$DESK_APP_PID" | tr '\n' ' ')" == "$WID " ]]; }

# desk_window_box WINDOW: prints "X Y W H" of a window on the screen.
desk_window_box() {
  local info
  info="$(xwininfo -id "$1" 2>/dev/null)" || return 1
  awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
       /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}' <<<"$info"
}

# desk_window_text_lines WINDOW: how many lines of dark text a window shows now (runs of ink
# along y, at least one pixel apart), counted on a fresh image of the window itself: a grab of
# the root shows a drop-down black while the viewer's scene graph renders in software.
desk_window_text_lines() {
  local x y w h
  read -r x y w h <<<"$(desk_window_box "$1")" || return 1
  [[ -n "$h" ]] || return 1
  xwd -id "$1" -silent |
    convert xwd:- -crop "$((w - 4))x$((h - 4))+2+2" +repage -colorspace gray \
      -threshold 50% -negate -scale "1x$((h - 4))!" -depth 8 txt:- |
    awk -F'[(),:]+' 'NR > 1 { ink = ($4 > 4); if (ink && !run) n++; run = ink } END { print n + 0 }'
}

# desk_memory_kb PID...: the summed resident set, proportional set and anonymous sizes (KiB) of
# the processes and all their descendants, as "RSS PSS ANON"; a process that is gone counts
# nothing. The PSS moves as other programs map the same libraries or let go of them; the
# anonymous pages are the tree's own.
desk_memory_kb() {
  local pids=() queue=("$@") p kids
  while ((${#queue[@]})); do
    p="${queue[0]}"
    queue=("${queue[@]:1}")
    [[ -d "/proc/$p" ]] || continue
    pids+=("$p")
    kids="$(cat /proc/"$p"/task/*/children 2>/dev/null)"
    for k in $kids; do queue+=("$k"); done
  done
  local rss=0 pss=0 anon=0 r s a
  for p in "${pids[@]}"; do
    read -r r s a < <(awk '/^Rss:/ {r = $2} /^Pss:/ {s = $2} /^Anonymous:/ {a = $2}
                           END {print r + 0, s + 0, a + 0}' "/proc/$p/smaps_rollup" 2>/dev/null) ||
      continue
    rss=$((rss + r)) pss=$((pss + s)) anon=$((anon + a))
  done
  echo "$rss $pss $anon"
}
