#!/usr/bin/env bash
# Start-up of the real viewer under Xvfb: from the exec to its window mapped, to text drawn in
# it and to the first article's text on screen, then the memory (PSS) of the whole process tree
# once it has settled. With --peer, the peer (goldendict) on the same data after each of ours.
#
#   bench/startup.sh [--runs N] [--peer] [--viewers BUILD] [mueller] [large]
#
# mueller: Debian's mueller7 (46,000 entries) converted to our format; large: 200,000 generated
# headwords (bench/make_dictionaries.py). Both by default, 7 runs each; medians at the end.
set -euo pipefail
# shellcheck source=SCRIPTDIR/whole_lib.sh
source "$(dirname "$0")/whole_lib.sh"
wb_parse_common "$@"
wb_prepare
for dict in "${WB_SELECTED[@]}"; do
  for ((run = 1; run <= WB_RUNS; run++)); do
    for program in "${WB_PROGRAMS[@]}"; do wb_run_start "$program" "$dict" 0; done
  done
done
wb_report_header
wb_report article "exec -> first article on screen, ms" "${WB_SELECTED[@]}"
wb_report painted "exec -> window drawn, ms" "${WB_SELECTED[@]}"
wb_report pss "PSS of the process tree after start, MB" "${WB_SELECTED[@]}"
wb_report alone "the same, its pages counted once (alone), MB" "${WB_SELECTED[@]}"
