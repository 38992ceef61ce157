#!/usr/bin/env bash
# Builds the fuzz targets with Clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs every one: first over its seeds and regression cases in
# fuzz/corpus/NAME, each of which must pass, then for SECONDS (5 unless given) of fuzzing, from
# a working corpus in build-fuzz/corpus/NAME that grows from run to run.
#
#   bash scripts/fuzz.sh [SECONDS] [NAME...]      e.g. bash scripts/fuzz.sh 600
#
# FUZZ_PARALLEL=N runs N targets at a time (1 unless set). A crash, a broken property or an
# input slower than 10 s fails the run and leaves the input in build-fuzz/artifacts/; add it to
# fuzz/corpus/NAME as a regression case with the fix.
set -euo pipefail
source "$(dirname "$0")/env.sh"

seconds="${1:-5}"
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: $0 [SECONDS] [NAME...]" >&2; exit 2; }
shift $(($# > 0 ? 1 : 0))
parallel="${FUZZ_PARALLEL:-1}"
# The targets write and map files on every run: memory-backed files keep that cheap.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi

build="$LEXMIRA_ROOT/build-fuzz"
cmake -S "$LEXMIRA_ROOT" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEXMIRA_FUZZ=ON -DLEXMIRA_WERROR=ON \
  -DLEXMIRA_GUI=OFF -DLEXMIRA_BENCH=OFF >/dev/null
cmake --build "$build" -j 8 --target lexmira_fuzzers

names=("$@")
if ((${#names[@]} == 0)); then
  for binary in "$build"/fuzz/fuzz_*; do names+=("${binary##*/fuzz_}"); done
fi

# run_one NAME: the seeds, then the fuzzing; the log in build-fuzz/logs/NAME.log.
run_one() {
  local name="$1" seeds="$LEXMIRA_ROOT/fuzz/corpus/$1" work="$build/corpus/$1"
  mkdir -p "$work" "$seeds" "$build/artifacts" "$build/logs"
  local log="$build/logs/$name.log"
  if "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" \
       "$work" "$seeds" >"$log" 2>&1; then
    echo "fuzz $name: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs in ${seconds} s, nothing found"
  else
    echo "fuzz $name: FAILED, see $log" >&2
    grep -E 'ERROR|property broken|Test unit written|SUMMARY' "$log" >&2 || tail -n 20 "$log" >&2
    return 1
  fi
}

status=0
running=0
pids=()
for name in "${names[@]}"; do
  [[ -x "$build/fuzz/fuzz_$name" ]] || { echo "no fuzz target $name" >&2; status=1; continue; }
  run_one "$name" &
  pids+=($!)
  if ((++running >= parallel)); then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
    running=$((running - 1))
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit "$status"
