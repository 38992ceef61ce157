#!/usr/bin/env bash
# Idle CPU of the real viewer under Xvfb: the user and system time of the whole process tree
# over 30 s with the window open, its entry box focused and nothing touched (the pointer
# outside the window), in percent of one core. With --peer, the peer's after each of ours.
#
#   bench/idle.sh [--runs N] [--seconds S] [--peer] [--viewers BUILD] [mueller] [large]
set -euo pipefail
# shellcheck source=SCRIPTDIR/whole_lib.sh
source "$(dirname "$0")/whole_lib.sh"
WB_RUNS=${WB_RUNS:-3}
wb_parse_common "$@"
wb_prepare
for dict in "${WB_SELECTED[@]}"; do
  for ((run = 1; run <= WB_RUNS; run++)); do
    for program in "${WB_PROGRAMS[@]}"; do wb_run_start "$program" "$dict" "$WB_SECONDS"; done
  done
done
wb_report_header
wb_report idle "idle CPU over ${WB_SECONDS} s, % of a core" "${WB_SELECTED[@]}"
