// The keystroke and the start-up fill on the real Qt word grid, 200,000 generated headwords.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_dictionary.h"
#include "bench/null_view.h"
#include "bench/window_keystrokes.h"
#include "gui/word_grid.h"
#include "lookup/lookup.h"
#include "lookup/search_key.h"
#include "lookup/word_list.h"
#include "store/dictionary.h"
#include "support/fakes.h"
#include "view/page.h"

namespace lexmira::bench {
namespace {

using testing::FakeEntry;

// The list at the main window's design size, on screen (offscreen platform).
void ShowAtDesignSize(WordGrid& grid) {
  grid.resize(185, 441);
  grid.show();
  QApplication::processEvents();
}

// Arg 1: also let Qt lay out and paint the list afterwards, as the event loop would.
bool WithPaint(const benchmark::State& state) { return state.range(0) != 0; }

void BM_QtFillAllWords(benchmark::State& state) {
  const BenchIndex& b = SharedIndex();
  WordGrid grid;
  ShowAtDesignSize(grid);
  WordList list(grid, b.index);
  for (auto _ : state) {
    state.PauseTiming();
    grid.SetRowCount(1);
    QApplication::processEvents();
    state.ResumeTiming();
    list.FillAllWords();
    if (WithPaint(state)) QApplication::processEvents();
  }
  state.counters["rows"] = grid.RowCount();
}
BENCHMARK(BM_QtFillAllWords)->ArgName("paint")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Window mode: the key's letter-range lookup and a rebuild of up to 800 rows per keystroke.
void BM_QtWindowKeystroke(benchmark::State& state) {
  WordGrid grid;
  ShowAtDesignSize(grid);
  RunWindowKeystrokes(state, grid, [&] {
    if (WithPaint(state)) QApplication::processEvents();
  });
  state.counters["rows"] = grid.RowCount();
}
BENCHMARK(BM_QtWindowKeystroke)->ArgName("paint")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Full list: a keystroke's whole-index lookup and CenterRow's row moves.
void BM_QtFullListKeystroke(benchmark::State& state) {
  const BenchIndex& b = SharedIndex();
  WordGrid grid;
  ShowAtDesignSize(grid);
  WordList list(grid, b.index);
  list.SetSelectHandler([](std::int32_t row) { benchmark::DoNotOptimize(row); });
  list.FillAllWords();
  const std::vector<std::u16string> keys = Keystrokes(MiddleOfLargestRange());
  std::size_t k = 0;
  for (auto _ : state) {
    const std::optional<std::int32_t> match = FindFirstMatch(b.index, nullptr, keys[k]);
    if (match) list.CenterRow(*match);
    if (WithPaint(state)) QApplication::processEvents();
    if (++k == keys.size()) k = 0;
  }
}
BENCHMARK(BM_QtFullListKeystroke)->ArgName("paint")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The viewer's keystroke in window mode on the real grid, the article fetched and composed; only
// the web view is left out.
void BM_QtWindowKeystrokeWithArticle(benchmark::State& state) {
  Dictionary dictionary("window");
  OpenAsViewer(dictionary);
  WordGrid grid;
  ShowAtDesignSize(grid);
  FakeEntry entry;
  NullView view;
  Lookup lookup(dictionary, grid, entry, view);
  lookup.SetPageTexts(std::u16string(kHtmlHead), std::u16string(kHtmlTail));
  lookup.List().ShowWindowAt(0);
  const std::vector<std::u16string> keys = Keystrokes(MiddleOfLargestRange());
  std::size_t k = 0;
  for (auto _ : state) {
    entry.Type(keys[k]);
    lookup.ComboBox1Change();
    if (WithPaint(state)) QApplication::processEvents();
    if (++k == keys.size()) k = 0;
  }
}
BENCHMARK(BM_QtWindowKeystrokeWithArticle)
    ->ArgName("paint")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lexmira::bench

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
