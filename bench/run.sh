#!/bin/sh
# Builds the benchmarks in release mode and runs them; the figures go to standard output.
#   bench/run.sh [extra Google Benchmark flags, e.g. --benchmark_filter=Window]
# BUILD_DIR picks the build folder (default: build-bench beside the sources); GUI=OFF leaves the
# Qt benchmarks out; IMPORT_MB sets the size of the generated import sources (default 100, 0
# leaves the import benchmark out).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
gui=${GUI:-ON}
import_mb=${IMPORT_MB:-100}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLEXMIRA_BENCH=ON \
  -DLEXMIRA_GUI="$gui" >/dev/null
targets=lexmira_core_bench
[ "$import_mb" != 0 ] && targets="$targets lexmira_import_bench"
[ "$gui" = ON ] && targets="$targets lexmira_qt_bench"
# shellcheck disable=SC2086
cmake --build "$build" --target $targets -j"$(nproc)" >/dev/null

echo "== core (no Qt): lookup, window over the in-memory grid, article store, index load"
"$build/bench/lexmira_core_bench" "$@"
if [ "$gui" = ON ]; then
  echo
  echo "== Qt word grid (offscreen unless QT_QPA_PLATFORM is set)"
  "$build/bench/lexmira_qt_bench" "$@"
fi
if [ "$import_mb" != 0 ]; then
  echo
  echo "== import: the real lexmira-compile, wall time and peak resident memory"
  "$build/bench/lexmira_import_bench" "$import_mb"
fi
