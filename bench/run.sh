#!/bin/sh
# Builds the benchmarks in release mode and runs them; the figures go to standard output.
#   bench/run.sh [extra Google Benchmark flags, e.g. --benchmark_filter=Window]
# BUILD_DIR picks the build folder (default: build-bench beside the sources); GUI=OFF leaves the
# Qt benchmarks out.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
gui=${GUI:-ON}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLEXMIRA_BENCH=ON \
  -DLEXMIRA_GUI="$gui" >/dev/null
targets=lexmira_core_bench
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
