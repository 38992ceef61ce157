#!/usr/bin/env bash
# A soak of the real viewer (tarvel edition) under Xvfb on a generated dictionary of 200,000
# headwords: random typing (Cyrillic and Latin), clicks, double-clicks and wheel turns over the
# word list and the article, right-clicks whose menu is closed again, the drop-down opened and
# closed, the arrow keys and Shift, for a bounded time. It fails when the viewer dies, when a
# window appears that the input did not ask for, or when its memory (the viewer with its web
# engine processes) grows from the first quarter of the run to the last.
#
#   soak.sh [--seconds N | --minutes N] [--seed N] [--words N] [--viewer BIN] [--make BIN]
#
# Without --viewer and --make it takes them from build/. The seed is printed first: --seed
# replays the same input (the timing of the machine aside).
# Exit status: 0 pass, 1 fail, 77 skipped (no X tools on this machine).
set -uo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../desktop/desktop_lib.sh
source "$HERE/../desktop/desktop_lib.sh"

seconds=60
seed=""
words=200000
viewer="$HERE/../../build/src/app/lexmira-tarvel"
make_dictionary="$HERE/../../build/tests/soak/lexmira-make-dictionary"
while (($#)); do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --minutes) seconds=$(($2 * 60)); shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --words) words="$2"; shift 2 ;;
    --viewer) viewer="$2"; shift 2 ;;
    --make) make_dictionary="$2"; shift 2 ;;
    *) echo "usage: $0 [--seconds N | --minutes N] [--seed N] [--words N] [--viewer BIN] [--make BIN]" >&2
       exit 2 ;;
  esac
done
[[ "$seconds" =~ ^[0-9]+$ && "$words" =~ ^[0-9]+$ ]] || { echo "not a number" >&2; exit 2; }
viewer="$(realpath -m "$viewer")" make_dictionary="$(realpath -m "$make_dictionary")"
if [[ -z "$seed" ]]; then seed=$(( $(date +%s%N) % 1000000007 )); fi
[[ "$seed" =~ ^[0-9]+$ ]] || { echo "the seed is a number" >&2; exit 2; }
RANDOM=$seed
echo "soak: seed $seed (replay with --seed $seed), $seconds s, $words headwords"

desk_init soak
for binary in "$viewer" "$make_dictionary"; do
  [[ -x "$binary" ]] || desk_fail "not an executable: $binary (build first)"
done
desk_start_display
setxkbmap -layout us,ru -option '' || desk_fail "setxkbmap failed"

work="$DESK_TMP/work"
"$make_dictionary" --words "$words" --ranges "$work/tarvel" || desk_fail "no dictionary written"
# A history to start with, so that the drop-down always has rows to open on.
mkdir -p "$work/CFiles"
printf '\xEF\xBB\xBFслово\r\nword\r\nёлка\r\n' >"$work/CFiles/history.trv"
desk_open_viewer "$viewer" "$work"

CYRILLIC=(а б в г д е ё ж з и й к л м н о п р с т у ф х ц ч ш щ ъ ы ь э ю я)
LATIN=(a b c d e f g h i j k l m n o p q r s t u v w x y z)

declare -A done_count=()
actions=0
samples=()  # "SECONDS RSS PSS"

# Random numbers only ever in this shell: bash seeds RANDOM anew in every subshell, so a
# $(...) around a draw would make the run unrepeatable. pick N sets R to 0 .. N-1.
pick() { R=$((RANDOM % $1)); }
# Sets X and Y to a random point of the word list or of the article (client coordinates).
in_list() {
  pick $((LIST_W - 30)); X=$((LIST_X + 5 + R))
  pick $((WIN_H - LIST_Y - 12)); Y=$((LIST_Y + 3 + R))
}
in_article() {
  pick $((ART_W - 10)); X=$((ART_X + 5 + R))
  pick $((ART_H - 10)); Y=$((ART_Y + 5 + R))
}
# Sets WORD to one to six letters, Latin or Cyrillic.
random_word() {
  local n i
  pick 6; n=$((1 + R))
  WORD=""
  pick 3
  if ((R == 0)); then
    for ((i = 0; i < n; i++)); do pick ${#LATIN[@]}; WORD+="${LATIN[R]}"; done
  else
    for ((i = 0; i < n; i++)); do pick ${#CYRILLIC[@]}; WORD+="${CYRILLIC[R]}"; done
  fi
}

# The viewer lives and shows its main window and, when allowed, one more window (the popup menu
# or the drop-down an action opened); nothing else.
check_windows() {
  local allowed="${1:-}" w extra=()
  kill -0 "$DESK_APP_PID" 2>/dev/null || desk_fail "the viewer died after $actions actions (seed $seed)"
  for w in $(desk_windows_of "$DESK_APP_PID"); do
    [[ "$w" == "$WID" || "$w" == "$allowed" ]] && continue
    extra+=("$w:$(xdotool getwindowname "$w" 2>/dev/null)")
  done
  ((${#extra[@]} == 0)) ||
    desk_fail "a window the input did not open, after $actions actions (seed $seed): ${extra[*]}"
}

# Opens a popup with the given keys or click, checks it is the one extra window, closes it.
popup_then_escape() {
  local popup
  if ! desk_poll 50 0.1 desk_menu_open; then
    desk_fail "${1} opened nothing (seed $seed, action $actions)"
  fi
  popup="$(desk_popup_window)"
  check_windows "$popup"
  pick 4
  sleep 0.$R
  desk_key Escape
  desk_poll 50 0.1 no_popup || desk_fail "Escape left the ${1}'s window open (seed $seed)"
}
no_popup() { ! desk_menu_open; }

sample_memory() {
  local rss pss anon
  read -r rss pss anon <<<"$(desk_memory_kb "$DESK_APP_PID")"
  samples+=("$SECONDS $rss $pss $anon")
}

act() {
  local kind="$1" k keys=()
  case "$kind" in
    type)
      pick 2
      if ((R == 0)); then desk_click "$ENTRY_X" "$ENTRY_Y"; fi
      random_word
      pick 80
      xdotool type --delay $((40 + R)) "$WORD"
      ;;
    clear) desk_key shift ;;
    arrows)
      pick 8
      local n=$((1 + R))
      for ((k = 0; k < n; k++)); do
        pick 2
        if ((R)); then keys+=(Down); else keys+=(Up); fi
      done
      desk_key "${keys[@]}"
      ;;
    click_list) in_list; desk_click "$X" "$Y" ;;
    click_article) in_article; desk_click "$X" "$Y" ;;
    double_list) in_list; desk_double_click "$X" "$Y" ;;
    double_article) in_article; desk_double_click "$X" "$Y" ;;
    wheel)
      pick 2
      if ((R)); then in_list; else in_article; fi
      desk_move "$X" "$Y"
      pick 6
      local turns=$((1 + R))
      pick 2
      xdotool click --repeat "$turns" --delay 30 $((4 + R))
      ;;
    right_click)
      in_article
      desk_click "$X" "$Y" 3
      popup_then_escape "right-click over the article"
      ;;
    drop_down)
      desk_click "$ENTRY_X" "$ENTRY_Y"
      desk_key F4
      popup_then_escape "F4 in the entry box"
      ;;
    rest)
      in_article
      desk_move "$X" "$Y"
      pick 5
      sleep 0.$((3 + R))
      ;;
  esac
  done_count[$kind]=$((${done_count[$kind]:-0} + 1))
  actions=$((actions + 1))
}

# Weighted choice of the next action.
KINDS=(type type type type clear arrows arrows click_list click_list click_article
       double_list double_article double_article wheel wheel right_click drop_down rest)

# One step of input: an action, a short pause, the check of the windows.
step() {
  pick ${#KINDS[@]}
  act "${KINDS[R]}"
  pick 10
  sleep 0.0$R
  check_windows
}

# The web engine grows while it warms up (its first pages, fonts, caches): memory is sampled
# from the end of a warm-up of input, a tenth of the run but at least 20 s and at most 60 s.
warm_up=$((seconds / 10 < 20 ? 20 : seconds / 10 > 60 ? 60 : seconds / 10))
start=$SECONDS
while ((SECONDS - start < warm_up)); do step; done
warm_actions=$actions
start=$SECONDS
sample_memory
last_sample=$SECONDS
while ((SECONDS - start < seconds)); do
  step
  if ((SECONDS - last_sample >= 2)); then
    sample_memory
    last_sample=$SECONDS
  fi
done
sample_memory
duration=$((SECONDS - start))

# Memory: per quarter of the samples its median and its floor (the lower tenth, which transient
# pages do not lift but a leak does), and the peak and the last sample.
stats="$(printf '%s\n' "${samples[@]}" | awk '
  { rss[NR] = $2; pss[NR] = $3; anon[NR] = $4 }
  function at(a, from, to, fraction,   n, i, j, v, tmp) {
    n = 0; for (i = from; i <= to; i++) v[++n] = a[i]
    for (i = 2; i <= n; i++) { tmp = v[i]; for (j = i - 1; j >= 1 && v[j] > tmp; j--) v[j + 1] = v[j]; v[j + 1] = tmp }
    i = int(fraction * (n - 1)) + 1
    return v[i]
  }
  function peak(a,   i, m) { m = 0; for (i = 1; i <= NR; i++) if (a[i] > m) m = a[i]; return m }
  END {
    q = int(NR / 4); if (q < 1) q = 1
    printf "%d", NR
    printf " %d %d %d %d", at(rss, 1, q, 0.5), at(rss, NR - q + 1, NR, 0.5), peak(rss), rss[NR]
    printf " %d %d %d %d", at(pss, 1, q, 0.5), at(pss, NR - q + 1, NR, 0.5), peak(pss), pss[NR]
    printf " %d %d\n", at(anon, 1, q, 0.1), at(anon, NR - q + 1, NR, 0.1)
  }')"
read -r n first_rss last_rss peak_rss final_rss first_pss last_pss peak_pss final_pss \
  first_floor last_floor <<<"$stats"
mb() { echo "$(($1 / 1024)) MB"; }
summary=""
for kind in "${!done_count[@]}"; do summary+=" $kind=${done_count[$kind]}"; done
echo "soak: $actions actions ($warm_actions of them in a warm-up of $warm_up s, then $duration s measured):$summary"
# The PSS in eight stretches of the measured run, to see its course.
echo "soak: PSS by eighths (MB): $(printf '%s\n' "${samples[@]}" | awk '
  { pss[NR] = $3 } END { for (k = 0; k < 8; k++) { from = int(NR * k / 8) + 1; to = int(NR * (k + 1) / 8)
    s = 0; n = 0; for (i = from; i <= to; i++) { s += pss[i]; n++ } if (n) printf "%d ", s / n / 1024 } }')"
echo "soak: memory of the viewer and its web engine processes, $n samples (medians of the first and last quarter):"
echo "soak:   RSS first quarter $(mb "$first_rss"), last quarter $(mb "$last_rss"), peak $(mb "$peak_rss"), final $(mb "$final_rss")"
echo "soak:   PSS first quarter $(mb "$first_pss"), last quarter $(mb "$last_pss"), peak $(mb "$peak_pss"), final $(mb "$final_pss")"
echo "soak:   anonymous floor (lower tenth) first quarter $(mb "$first_floor"), last quarter $(mb "$last_floor")"

# Flat: the floor of the anonymous memory (the tree's own pages, which other programs coming and
# going do not move as they move the PSS) in the last quarter at most a quarter (and 50 MB) above
# that of the first.
allowed=$((first_floor / 4 > 51200 ? first_floor / 4 : 51200))
((last_floor - first_floor <= allowed)) ||
  desk_fail "memory grew: the anonymous floor went from $(mb "$first_floor") to $(mb "$last_floor") (seed $seed)"

desk_close_viewer
[[ -s "$work/CFiles/history.trv" ]] || desk_fail "the history was not saved at close"
desk_pass
