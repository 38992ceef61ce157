#!/usr/bin/env bash
# The viewer and a peer viewer (Debian's goldendict, installed by bench/install-peer.sh) on the
# same dictionaries under Xvfb, in turn (ours, the peer, ours, the peer...), with the medians of
# the runs and the ratio ours / peer:
#   - start-up: exec -> our first article on screen; exec -> the peer's window drawn and its
#     first page (a welcome page) on screen; PSS of the whole process tree once settled;
#   - idle CPU over 30 s, untouched, the entry box focused;
#   - keystroke -> article repainted over 200 lookups (ours: Down; the peer: Return after a word);
#   - the four 1 MB articles of the large dictionary brought up;
#   - PSS and anonymous memory after start and after 10,000 lookups.
#
#   bench/side_by_side.sh [--runs N] [--key-runs N] [--lookups N] [--seconds S] [--no-idle]
#                         [--no-memory] [--viewers BUILD] [mueller] [large]
#
# Defaults: 7 start-up runs, 3 keystroke runs, 10,000 lookups, 30 s idle, both dictionaries
# (about 80 minutes in all). --viewers times the viewer of another build folder.
set -euo pipefail
# shellcheck source=SCRIPTDIR/whole_lib.sh
source "$(dirname "$0")/whole_lib.sh"
key_runs=3 idle=1 memory=1 args=()
while (($#)); do
  case "$1" in
    --key-runs) key_runs=$2; shift 2 ;;
    --no-idle) idle=0; shift ;;
    --no-memory) memory=0; shift ;;
    *) args+=("$1"); shift ;;
  esac
done
WB_WITH_PEER=1
wb_parse_common "${args[@]}"
((idle)) || WB_SECONDS=0
wb_prepare

for dict in "${WB_SELECTED[@]}"; do
  for ((run = 1; run <= WB_RUNS; run++)); do
    for program in ours peer; do wb_run_start "$program" "$dict" "$WB_SECONDS"; done
  done
  for ((run = 1; run <= key_runs; run++)); do
    for program in ours peer; do wb_run_keys "$program" "$dict" 200; done
  done
  if [[ "$dict" == large ]]; then
    for program in ours peer; do wb_run_long "$program" "$dict"; done
  fi
  if ((memory)); then
    for program in ours peer; do wb_run_memory "$program" "$dict" "$WB_LOOKUPS"; done
  fi
done

echo
wb_report_header
d=("${WB_SELECTED[@]}")
wb_report article "exec -> first article (peer: first page), ms" "${d[@]}"
wb_report painted "exec -> window drawn, ms" "${d[@]}"
wb_report pss "PSS of the process tree after start, MB" "${d[@]}"
wb_report alone "the same, its pages counted once (alone), MB" "${d[@]}"
wb_report idle "idle CPU over ${WB_SECONDS} s, % of a core" "${d[@]}"
wb_report key_p50 "key -> article repainted, p50, ms" "${d[@]}"
wb_report key_p99 "key -> article repainted, p99, ms" "${d[@]}"
wb_report long_max "a 1 MB article -> repainted, slowest of 4, ms" "${d[@]}"
wb_report pss_after "PSS after $WB_LOOKUPS lookups, MB" "${d[@]}"
wb_report alone_start "alone after start (memory run), MB" "${d[@]}"
wb_report alone_after "alone after $WB_LOOKUPS lookups, MB" "${d[@]}"
wb_report anon_start "anonymous memory after start, MB" "${d[@]}"
wb_report anon_after "anonymous memory after $WB_LOOKUPS lookups, MB" "${d[@]}"
