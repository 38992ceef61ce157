// The window-mode keystroke loop shared by the core and the Qt benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "bench/bench_dictionary.h"
#include "lookup/search_key.h"
#include "lookup/word_list.h"
#include "ports/grid.h"

namespace lexmira::bench {

// One keystroke per iteration: the key's letter-range lookup, then the window of up to 800
// rows rebuilt round the match; after_each runs after every keystroke (a repaint, say).
template <typename AfterEach>
void RunWindowKeystrokes(benchmark::State& state, Grid& grid, AfterEach after_each) {
  const BenchIndex& b = SharedIndex();
  WordList list(grid, b.index);
  list.SetSelectHandler([](std::int32_t row) { benchmark::DoNotOptimize(row); });
  list.ShowWindowAt(0);
  const std::vector<std::u16string> keys = Keystrokes(MiddleOfLargestRange());
  std::size_t k = 0;
  for (auto _ : state) {
    const std::optional<std::int32_t> match = FindFirstMatch(b.index, &b.ranges, keys[k]);
    if (match) list.ShowWindowAt(*match);
    after_each();
    if (++k == keys.size()) k = 0;
  }
}

}  // namespace lexmira::bench
