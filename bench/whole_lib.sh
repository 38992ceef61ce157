# shellcheck shell=bash
# Shared parts of the whole-program benchmarks (startup.sh, idle.sh, memory.sh,
# side_by_side.sh): the build, the two dictionaries in both formats, a private X display, the
# viewer and the peer (goldendict) started and stopped, and their figures.
# Sourced; WB_ROOT is the source tree. BUILD_DIR (default build-bench) holds the release build
# and, in bench-data/, the generated data, made once and reused while the generator is unchanged.

WB_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
WB_BUILD=${BUILD_DIR:-$WB_ROOT/build-bench}
WB_DATA=$WB_BUILD/bench-data
WB_VIEWERS=${WB_VIEWERS:-$WB_BUILD}  # the build whose viewer is timed (--viewers)
WB_DRIVER=$WB_BUILD/bench/lexmira-whole-bench
WB_DICTS="mueller large"

# The article view of each program, as insets (left, top, right, bottom) of its window.
WB_OURS_ARTICLE=245,17,4,8
WB_PEER_ARTICLE=4,100,215,40
# Settling time after the first article before memory or idle CPU is read, in seconds.
WB_SETTLE=${WB_SETTLE:-5}

# shellcheck source=SCRIPTDIR/../tests/desktop/desktop_lib.sh
source "$WB_ROOT/tests/desktop/desktop_lib.sh"

# wb_field KEY TEXT: the value of KEY=VALUE in TEXT.
wb_field() {
  if [[ " $2" =~ [[:space:]]$1=([^[:space:]]*) ]]; then printf '%s\n' "${BASH_REMATCH[1]}"; fi
}

wb_log() { printf '[%s] %s\n' "$(date +%T)" "$*" >&2; }
wb_die() { wb_log "error: $*"; exit 1; }

# Installs the peer and the packages the data come from, then builds the release programs.
wb_build() {
  bash "$WB_ROOT/bench/install-peer.sh"
  cmake -S "$WB_ROOT" -B "$WB_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLEXMIRA_BENCH=ON \
    >/dev/null
  cmake --build "$WB_BUILD" -j"$(nproc)" --target lexmira-tarvel lexmira-compile \
    lexmira-whole-bench >/dev/null
  [[ -x "$WB_VIEWERS/src/app/lexmira-tarvel" ]] || wb_die "no viewer in $WB_VIEWERS"
}

# wb_data DICT: the data of DICT (mueller or large) under $WB_DATA/DICT: ours/tarvel (our data
# folder), dictd/ (what the peer reads) and words.txt (words to type). Made when missing.
wb_data() {
  local dict="$1" dir="$WB_DATA/$1" gen="$WB_ROOT/bench/make_dictionaries.py" stamp
  stamp="$(md5sum <"$gen" | cut -c1-32)"
  [[ -f "$dir/.stamp" && "$(cat "$dir/.stamp")" == "$stamp" ]] && return 0
  wb_log "making the $dict dictionary in $dir"
  rm -rf "$dir"
  mkdir -p "$dir/dictd"
  case "$dict" in
    mueller)
      local index=/usr/share/dictd/mueller7.index
      ln -s "$index" /usr/share/dictd/mueller7.dict.dz "$dir/dictd/"
      python3 "$gen" dictd "$index" "$dir/source" >&2
      "$WB_BUILD/tools/compile/lexmira-compile" --group-ranges "$dir/source/mueller7.txt" \
        "$dir/ours/tarvel" >&2
      python3 "$gen" words "$index" "$dir/words.txt"
      ;;
    large)
      python3 "$gen" large "$dir" >&2
      "$WB_BUILD/tools/compile/lexmira-compile" --group-ranges "$dir/large.txt" \
        "$dir/ours/tarvel" >&2
      python3 "$gen" words "$dir/dictd/lexbench.index" "$dir/words.txt"
      rm -f "$dir/large.txt"  # 200 MB, and the compiled data are what is read
      ;;
    *) wb_die "unknown dictionary $dict" ;;
  esac
  echo "$stamp" >"$dir/.stamp"
}

# A display of our own with a window manager, removed at exit.
wb_display() {
  desk_init whole-bench
  desk_start_display
  export QT_QPA_PLATFORM=xcb
  WB_RUN="$DESK_TMP"
}

# wb_peer_home DICT: a private home for the peer whose only dictionary is DICT's dictd folder,
# with nothing that reaches the network or grabs keys; the peer's own index of the dictionary
# is built in it once, before anything is timed. Prints the folder.
wb_peer_home() {
  local dict="$1" home="$WB_DATA/$1/peer-home"
  if [[ ! -f "$home/.indexed" ]]; then
    rm -rf "$home"
    mkdir -p "$home/.config/goldendict"
    cat >"$home/.config/goldendict/config" <<EOF
<config>
 <paths>
  <path recursive="0">$WB_DATA/$dict/dictd</path>
 </paths>
 <mediawikis/>
 <websites/>
 <preferences>
  <enableTrayIcon>0</enableTrayIcon>
  <closeToTray>0</closeToTray>
  <checkForNewReleases>0</checkForNewReleases>
  <enableScanPopup>0</enableScanPopup>
  <enableMainWindowHotkey>0</enableMainWindowHotkey>
  <enableClipboardHotkey>0</enableClipboardHotkey>
  <fullTextSearch><enabled>0</enabled></fullTextSearch>
 </preferences>
</config>
EOF
    wb_log "the peer indexes the $dict dictionary"
    HOME="$home" timeout 600 goldendict >"$home/index.log" 2>&1 &
    local pid=$! i
    # Its index is written before its window opens; give it a moment more to finish writing.
    desk_wait_window "$pid" . 6000 >/dev/null || wb_die "the peer did not open its window"
    sleep 2
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    for i in "$home"/.cache/goldendict/index/*; do [[ -s "$i" ]] && touch "$home/.indexed"; done
    [[ -f "$home/.indexed" ]] || wb_die "the peer wrote no index (see $home/index.log)"
  fi
  printf '%s\n' "$home"
}

# wb_start PROGRAM DICT: starts ours or the peer on DICT and waits for its first page. Sets
# WB_PID (also the process group), WB_WID, WB_X/Y/W/H (the window), WB_MAPPED, WB_PAINTED and
# WB_ARTICLE (ms from the exec), WB_AREA (the article area on the screen, X,Y,W,H).
wb_start() {
  local program="$1" dict="$2" out inset
  desk_park_pointer
  if [[ "$program" == ours ]]; then
    local work="$WB_RUN/ours-$dict"
    mkdir -p "$work"
    ln -sfn "$WB_DATA/$dict/ours/tarvel" "$work/tarvel"
    rm -rf "$work/CFiles"  # every run starts as the first one, with no history
    inset=$WB_OURS_ARTICLE
    out="$("$WB_DRIVER" start --article "$inset" --log "$WB_RUN/ours.log" -- \
      env -C "$work" "$WB_VIEWERS/src/app/lexmira-tarvel")" || wb_die "ours did not start: $out"
  else
    local home
    home="$(wb_peer_home "$dict")"
    inset=$WB_PEER_ARTICLE
    out="$("$WB_DRIVER" start --article "$inset" --log "$WB_RUN/peer.log" -- \
      env HOME="$home" goldendict)" || wb_die "the peer did not start: $out"
  fi
  local key value field
  for field in $out; do
    key=${field%%=*} value=${field#*=}
    case "$key" in
      pid) WB_PID=$value ;; window) WB_WID=$((value)) ;;
      x) WB_X=$value ;; y) WB_Y=$value ;; w) WB_W=$value ;; h) WB_H=$value ;;
      mapped_ms) WB_MAPPED=$value ;; painted_ms) WB_PAINTED=$value ;;
      article_ms) WB_ARTICLE=$value ;;
    esac
  done
  DESK_PIDS+=("$WB_PID")
  local l t r b
  IFS=, read -r l t r b <<<"$inset"
  WB_AREA="$((WB_X + l)),$((WB_Y + t)),$((WB_W - l - r)),$((WB_H - t - b))"
  xdotool windowactivate --sync "$WB_WID" >/dev/null 2>&1 || true
  desk_park_pointer
}

# Ends the program started last with everything it started.
wb_stop() {
  kill -TERM -- "-$WB_PID" 2>/dev/null || return 0
  local i
  for ((i = 0; i < 100; i++)); do
    kill -0 -- "-$WB_PID" 2>/dev/null || return 0
    sleep 0.05
  done
  kill -KILL -- "-$WB_PID" 2>/dev/null || true
}

# Memory of the program's process tree: sets WB_PSS_MB, WB_ANON_MB, WB_ALONE_MB (the tree's
# resident pages counted once; "-" without root) and WB_PROCS.
wb_memory() {
  local out alone
  out="$(python3 "$WB_ROOT/bench/proc_tree.py" memory "$WB_PID")"
  WB_PSS_MB=$(awk -v k="$(wb_field pss_kb "$out")" 'BEGIN {printf "%.1f", k / 1024}')
  WB_ANON_MB=$(awk -v k="$(wb_field anon_kb "$out")" 'BEGIN {printf "%.1f", k / 1024}')
  alone=$(wb_field alone_kb "$out")
  WB_ALONE_MB=-
  if [[ "$alone" =~ ^[0-9]+$ ]]; then
    WB_ALONE_MB=$(awk -v k="$alone" 'BEGIN {printf "%.1f", k / 1024}')
  fi
  WB_PROCS=$(wb_field processes "$out")
}

# wb_idle SECONDS: CPU of the untouched program's tree over SECONDS: sets WB_IDLE (percent of
# one core) and WB_IDLE_S (seconds).
wb_idle() {
  local out
  out="$(python3 "$WB_ROOT/bench/proc_tree.py" cpu "$WB_PID" "$1")"
  WB_IDLE_S=$(wb_field cpu_s "$out")
  WB_IDLE=$(wb_field percent "$out")
}

# wb_lookups PROGRAM DICT COUNT [QUIET_MS]: COUNT lookups, each a new article: Down in our
# entry box (a word typed where the list stops it), a word typed and Return in the peer's. Prints the driver's summary line.
wb_lookups() {
  local program="$1" dict="$2" count="$3" quiet="${4:-60}"
  if [[ "$program" == ours ]]; then
    # Down where the word list (a window of 800 rows with letter ranges) lets it go, and a word
    # typed where it stops.
    "$WB_DRIVER" lookups --arrows --words "$WB_DATA/$dict/words.txt" --article "$WB_AREA" \
      --count "$count" --quiet-ms "$quiet"
  else
    # The peer's search line: the edit field of its toolbar, 178 px in and 41 px down.
    "$WB_DRIVER" lookups --words "$WB_DATA/$dict/words.txt" --entry "$((WB_X + 178)),$((WB_Y + 41))" \
      --article "$WB_AREA" --count "$count" --quiet-ms "$quiet"
  fi
}

# wb_median VALUE...: the median (the mean of the middle two for an even count).
wb_median() {
  printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {
    if (NR == 0) exit; if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# wb_ratio A B: A / B to two places.
wb_ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

# --- Runs and their figures ---------------------------------------------------------------

# Figures collected by wb_record: WB_FIGURES["METRIC PROGRAM DICT"] holds the values of every
# run, space-separated.
declare -gA WB_FIGURES=()
wb_record() { WB_FIGURES["$1 $2 $3"]+="$4 "; }

# wb_run_start PROGRAM DICT IDLE_SECONDS: one start-up: the times to the window and the first
# page, memory after settling, and (unless 0) the idle CPU over IDLE_SECONDS.
wb_run_start() {
  local program="$1" dict="$2" idle="$3"
  wb_start "$program" "$dict"
  sleep "$WB_SETTLE"
  wb_memory
  local line="$program $dict: mapped $WB_MAPPED ms, text $WB_PAINTED ms, page $WB_ARTICLE ms;"
  line+=" PSS $WB_PSS_MB MB, alone $WB_ALONE_MB MB, anon $WB_ANON_MB MB ($WB_PROCS processes)"
  wb_record mapped "$program" "$dict" "$WB_MAPPED"
  wb_record painted "$program" "$dict" "$WB_PAINTED"
  wb_record article "$program" "$dict" "$WB_ARTICLE"
  wb_record pss "$program" "$dict" "$WB_PSS_MB"
  wb_record anon "$program" "$dict" "$WB_ANON_MB"
  [[ "$WB_ALONE_MB" == - ]] || wb_record alone "$program" "$dict" "$WB_ALONE_MB"
  if [[ "$idle" != 0 ]]; then
    wb_idle "$idle"
    wb_record idle "$program" "$dict" "$WB_IDLE"
    line+="; idle $WB_IDLE % ($WB_IDLE_S s in $idle s)"
  fi
  wb_stop
  wb_log "$line"
}

# wb_run_memory PROGRAM DICT LOOKUPS: memory after start and after LOOKUPS lookups.
wb_run_memory() {
  local program="$1" dict="$2" count="$3" summary
  wb_start "$program" "$dict"
  sleep "$WB_SETTLE"
  wb_memory
  local pss0=$WB_PSS_MB anon0=$WB_ANON_MB alone0=$WB_ALONE_MB
  # Each lookup waits for its article's first pixels, then for 10 ms of quiet.
  summary="$(wb_lookups "$program" "$dict" "$count" 10)" || wb_log "some lookups showed nothing"
  sleep "$WB_SETTLE"
  wb_memory
  wb_record pss_start "$program" "$dict" "$pss0"
  wb_record pss_after "$program" "$dict" "$WB_PSS_MB"
  wb_record anon_start "$program" "$dict" "$anon0"
  wb_record anon_after "$program" "$dict" "$WB_ANON_MB"
  if [[ "$WB_ALONE_MB" != - ]]; then
    wb_record alone_start "$program" "$dict" "$alone0"
    wb_record alone_after "$program" "$dict" "$WB_ALONE_MB"
  fi
  wb_stop
  wb_log "$program $dict: PSS $pss0 -> $WB_PSS_MB MB, alone $alone0 -> $WB_ALONE_MB MB, anon $anon0 -> $WB_ANON_MB MB after $count lookups ($summary)"
}

# wb_run_keys PROGRAM DICT COUNT: keystroke to article repainted over COUNT lookups (ours: Down;
# the peer: Return after a typed word).
wb_run_keys() {
  local program="$1" dict="$2" count="$3" summary p50 p99
  wb_start "$program" "$dict"
  sleep 1
  summary="$(wb_lookups "$program" "$dict" "$count" 60)" || wb_log "some lookups showed nothing"
  wb_stop
  p50=$(wb_field p50 "$summary")
  p99=$(wb_field p99 "$summary")
  wb_record key_p50 "$program" "$dict" "$p50"
  wb_record key_p99 "$program" "$dict" "$p99"
  wb_log "$program $dict keys: $summary"
}

# wb_run_long PROGRAM DICT: the longest articles of the large dictionary, each brought up once.
wb_run_long() {
  local program="$1" dict="$2" summary words="$WB_RUN/long-words.txt"
  # The four 1 MB articles: the longest of the generator's sizes, in lower case to type.
  python3 - "$WB_DATA/$dict/dictd/lexbench.index" >"$words" <<'PY'
import sys
B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
def num(t):
    n = 0
    for c in t: n = n * 64 + B64.index(c)
    return n
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1], encoding="utf-8")]
rows = [r for r in rows if not r[0].startswith("00-")]
for r in sorted(rows, key=lambda r: -num(r[2]))[:4]: print(r[0])
PY
  wb_start "$program" "$dict"
  sleep 1
  if [[ "$program" == ours ]]; then
    summary="$("$WB_DRIVER" long --folder "$WB_DATA/$dict/ours/tarvel" --words "$words" \
      --article "$WB_AREA" | tail -n 1)" || wb_log "a long article did not show"
  else
    summary="$("$WB_DRIVER" lookups --words "$words" --entry "$((WB_X + 178)),$((WB_Y + 41))" \
      --article "$WB_AREA" --count 4 --quiet-ms 200 --timeout-ms 10000)" ||
      wb_log "a long article did not show"
  fi
  wb_stop
  wb_record long_p50 "$program" "$dict" "$(wb_field p50 "$summary")"
  wb_record long_max "$program" "$dict" "$(wb_field max "$summary")"
  wb_log "$program $dict long articles: $summary"
}

# wb_report METRIC LABEL DICT...: one line per dictionary: the medians of ours and the peer's,
# and ours over the peer's.
wb_report() {
  local metric="$1" label="$2" dict ours peer
  shift 2
  for dict in "$@"; do
    # shellcheck disable=SC2086
    ours="$(wb_median ${WB_FIGURES["$metric ours $dict"]:-})"
    # shellcheck disable=SC2086
    peer="$(wb_median ${WB_FIGURES["$metric peer $dict"]:-})"
    [[ -z "$ours$peer" ]] && continue
    printf '| %-46s | %-7s | %9s | %9s | %5s |\n' "$label" "$dict" "${ours:--}" "${peer:--}" \
      "$( [[ -n "$ours" && -n "$peer" ]] && wb_ratio "$ours" "$peer" || echo -)"
  done
}

wb_report_header() {
  printf '| %-46s | %-7s | %9s | %9s | %5s |\n' "median of runs" dict ours peer ratio
  printf '|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..48})" "---------" "-----------" \
    "-----------" "-------"
}

# wb_parse_common ARGS...: --runs N, --lookups N, --seconds S, --peer, --viewers BUILD and
# dictionary names; sets WB_RUNS, WB_LOOKUPS, WB_SECONDS, WB_WITH_PEER, WB_SELECTED.
wb_parse_common() {
  WB_RUNS=${WB_RUNS:-7} WB_LOOKUPS=${WB_LOOKUPS:-10000} WB_SECONDS=${WB_SECONDS:-30}
  WB_WITH_PEER=${WB_WITH_PEER:-0} WB_SELECTED=()
  while (($#)); do
    case "$1" in
      --runs) WB_RUNS=$2; shift 2 ;;
      --lookups) WB_LOOKUPS=$2; shift 2 ;;
      --seconds) WB_SECONDS=$2; shift 2 ;;
      --peer) WB_WITH_PEER=1; shift ;;
      --viewers) WB_VIEWERS=$(cd "$2" && pwd); shift 2 ;;
      mueller|large) WB_SELECTED+=("$1"); shift ;;
      *) wb_die "unknown argument $1 (see the comment at the top of the script)" ;;
    esac
  done
  ((${#WB_SELECTED[@]})) || read -r -a WB_SELECTED <<<"$WB_DICTS"
  declare -ga WB_PROGRAMS=(ours)
  if ((WB_WITH_PEER)); then WB_PROGRAMS+=(peer); fi
  return 0
}

# wb_prepare: build, data of the selected dictionaries, the display.
wb_prepare() {
  local dict
  wb_build
  for dict in "${WB_SELECTED[@]}"; do wb_data "$dict"; done
  wb_display
  if ((WB_WITH_PEER)); then
    for dict in "${WB_SELECTED[@]}"; do wb_peer_home "$dict" >/dev/null; done
  fi
  wb_log "viewer: $WB_VIEWERS/src/app/lexmira-tarvel; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
}
