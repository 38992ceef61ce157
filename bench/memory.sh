#!/usr/bin/env bash
# Memory of the real viewer's whole process tree under Xvfb (PSS and anonymous memory, from
# /proc/PID/smaps_rollup of the viewer and its web engine processes) after start and after
# 10,000 lookups, each a new article (Down in the entry box, turning back where the list ends).
# With --peer, the peer's after ours (a word typed and Return, for each lookup).
#
#   bench/memory.sh [--lookups N] [--runs N] [--peer] [--viewers BUILD] [mueller] [large]
set -euo pipefail
# shellcheck source=SCRIPTDIR/whole_lib.sh
source "$(dirname "$0")/whole_lib.sh"
WB_RUNS=${WB_RUNS:-1}
wb_parse_common "$@"
wb_prepare
for dict in "${WB_SELECTED[@]}"; do
  for ((run = 1; run <= WB_RUNS; run++)); do
    for program in "${WB_PROGRAMS[@]}"; do wb_run_memory "$program" "$dict" "$WB_LOOKUPS"; done
  done
done
wb_report_header
wb_report pss_start "PSS after start, MB" "${WB_SELECTED[@]}"
wb_report pss_after "PSS after $WB_LOOKUPS lookups, MB" "${WB_SELECTED[@]}"
wb_report alone_start "alone after start, MB" "${WB_SELECTED[@]}"
wb_report alone_after "alone after $WB_LOOKUPS lookups, MB" "${WB_SELECTED[@]}"
wb_report anon_start "anonymous memory after start, MB" "${WB_SELECTED[@]}"
wb_report anon_after "anonymous memory after $WB_LOOKUPS lookups, MB" "${WB_SELECTED[@]}"
