// The core's share of a keystroke and of start-up, on 200,000 generated headwords.
#include <benchmark/benchmark.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_dictionary.h"
#include "bench/null_view.h"
#include "bench/window_keystrokes.h"
#include "lookup/lookup.h"
#include "lookup/search_key.h"
#include "lookup/word_list.h"
#include "platform/text_file.h"
#include "store/article_store.h"
#include "store/dictionary.h"
#include "support/fake_grid.h"
#include "support/fakes.h"
#include "view/page.h"

namespace lexmira::bench {
namespace {

using testing::FakeEntry;
using testing::FakeGrid;

// Full list: the whole index is scanned from position 0 on every keystroke.
void BM_FullListLookup(benchmark::State& state, std::u16string key) {
  const BenchIndex& b = SharedIndex();
  for (auto _ : state) {
    benchmark::DoNotOptimize(FindFirstMatch(b.index, nullptr, key));
  }
}
// Best case: the first headword matches.
BENCHMARK_CAPTURE(BM_FullListLookup, EarlyMatch, std::u16string(u"а"));
// Worst case: no headword begins with Ъ, so all 200,000 are compared.
BENCHMARK_CAPTURE(BM_FullListLookup, MissWholeIndex, std::u16string(u"ъ"))
    ->Unit(benchmark::kMillisecond);
// A key that shares its first letter with the largest range and then misses.
BENCHMARK_CAPTURE(BM_FullListLookup, MissAfterFirstLetter, std::u16string(u"пъъъъъъъъъъъъъъ"))
    ->Unit(benchmark::kMillisecond);

// Typing a headword from the middle of the index, one lookup per keystroke.
void BM_FullListTyping(benchmark::State& state) {
  const BenchIndex& b = SharedIndex();
  const std::vector<std::u16string> keys = Keystrokes(MiddleOfLargestRange());
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FindFirstMatch(b.index, nullptr, keys[k]));
    if (++k == keys.size()) k = 0;
  }
}
BENCHMARK(BM_FullListTyping)->Unit(benchmark::kMicrosecond);

// Window mode: the key's letter range only, then the window of up to 800 rows is rebuilt.
void BM_WindowKeystroke(benchmark::State& state) {
  FakeGrid grid;
  RunWindowKeystrokes(state, grid, [] {});
}
BENCHMARK(BM_WindowKeystroke)->Unit(benchmark::kMicrosecond);

// Window mode's worst lookup: a miss over the whole largest range (no rebuild follows).
void BM_WindowLookupMissLargestRange(benchmark::State& state) {
  const BenchIndex& b = SharedIndex();
  const std::u16string key = u"пъъъъъъъъъъъъъъ";
  for (auto _ : state) benchmark::DoNotOptimize(FindFirstMatch(b.index, &b.ranges, key));
}
BENCHMARK(BM_WindowLookupMissLargestRange)->Unit(benchmark::kMicrosecond);

// The viewer's whole keystroke without the web view: lookup, window, row selection, article
// fetch from the mapped file, bold headword, page composition.
void BM_KeystrokeWithArticle(benchmark::State& state, const char* folder) {
  Dictionary dictionary(folder);
  OpenAsViewer(dictionary);
  FakeGrid grid;
  FakeEntry entry;
  NullView view;
  Lookup lookup(dictionary, grid, entry, view);
  lookup.SetPageTexts(std::u16string(kHtmlHead), std::u16string(kHtmlTail));
  if (dictionary.HasLetterRanges()) {
    lookup.List().ShowWindowAt(0);
  } else {
    lookup.List().FillAllWords();
  }
  const std::vector<std::u16string> keys = Keystrokes(MiddleOfLargestRange());
  std::size_t k = 0;
  for (auto _ : state) {
    entry.Type(keys[k]);
    lookup.ComboBox1Change();
    if (++k == keys.size()) k = 0;
  }
  state.counters["pages_per_keystroke"] =
      static_cast<double>(view.pages) / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(BM_KeystrokeWithArticle, Window, "window")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_KeystrokeWithArticle, FullList, "full")->Unit(benchmark::kMicrosecond);

// Positions of short or long articles, spread over the index.
std::vector<std::int32_t> ArticlePositions(const Dictionary& dictionary, bool long_article) {
  std::vector<std::int32_t> positions;
  const std::int32_t step = long_article ? kLongArticleEvery : 997;
  for (std::int32_t i = step; i < dictionary.Index().Count(); i += step) {
    if (IsLongArticle(i) == long_article) positions.push_back(i);
  }
  return positions;
}

// One article from the mapped file: arg 0 the granularity (0: the system's), arg 1 long or not.
void BM_GetArticle(benchmark::State& state) {
  Dictionary dictionary("full");
  OpenAsViewer(dictionary);
  if (state.range(0) != 0) dictionary.SetGranularity(state.range(0));
  const bool long_article = state.range(1) != 0;
  const std::vector<std::int32_t> positions = ArticlePositions(dictionary, long_article);
  if (positions.empty()) {
    state.SkipWithError("no article of that kind");
    return;
  }
  std::size_t k = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const std::u16string article = dictionary.GetArticle(positions[k]);
    bytes += static_cast<std::int64_t>(article.size() * 2);
    if (++k == positions.size()) k = 0;
  }
  state.SetBytesProcessed(bytes);
  state.SetLabel(long_article ? "long (200,000 bytes)" : "short");
}
BENCHMARK(BM_GetArticle)
    ->ArgNames({"granularity", "long"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({65536, 0})
    ->Args({65536, 1})
    ->Unit(benchmark::kMicrosecond);

// Start-up: the 200,000-line UTF-16 index read from disk and split.
void BM_LoadIndex(benchmark::State& state) {
  SharedWorkDir();
  for (auto _ : state) {
    DicIndex index;
    index.Load(DataFilePath("full", kIndexExt));
    benchmark::DoNotOptimize(index.Count());
  }
}
BENCHMARK(BM_LoadIndex)->Unit(benchmark::kMillisecond);

// What the index load is measured against: the same bytes read and decoded, nothing split.
void BM_DecodeIndexBytes(benchmark::State& state) {
  SharedWorkDir();
  for (auto _ : state) {
    const std::u16string text = DecodeText(ReadFileBytes(DataFilePath("full", kIndexExt)));
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_DecodeIndexBytes)->Unit(benchmark::kMillisecond);

#ifndef _WIN32
// What GetArticle is measured against: the same views mapped, the text copied and unmapped with
// the bare system calls, no index values converted and no checks.
void BM_BareMapCopyUnmap(benchmark::State& state) {
  Dictionary dictionary("full");
  OpenAsViewer(dictionary);
  const bool long_article = state.range(0) != 0;
  struct Fetch {
    ArticleView view;
    std::size_t units;
  };
  std::vector<Fetch> fetches;
  const std::int64_t g = dictionary.Store().Granularity();
  for (std::int32_t i : ArticlePositions(dictionary, long_article)) {
    const std::int64_t p = dictionary.Index().IntValue(i - 1);
    const std::int32_t l = dictionary.Index().IntValue(i) - dictionary.Index().IntValue(i - 1);
    fetches.push_back({PlanArticleView(p, l, g, dictionary.Store().StoreSize()),
                       static_cast<std::size_t>(l - 2) / 2});
  }
  const int fd = ::open(dictionary.Path(kArticlesExt).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || fetches.empty()) {
    state.SkipWithError("cannot open the article file");
    return;
  }
  std::size_t k = 0;
  for (auto _ : state) {
    const Fetch& f = fetches[k];
    const std::int64_t length =
        f.view.length != 0 ? f.view.length : dictionary.Store().StoreSize() - f.view.offset;
    void* base =
        ::mmap(nullptr, static_cast<std::size_t>(length), PROT_READ, MAP_SHARED, fd, f.view.offset);
    std::u16string text(f.units, u'\0');
    std::memcpy(text.data(), static_cast<const char*>(base) + f.view.skip + 2, f.units * 2);
    ::munmap(base, static_cast<std::size_t>(length));
    benchmark::DoNotOptimize(text.data());
    if (++k == fetches.size()) k = 0;
  }
  ::close(fd);
  state.SetLabel(long_article ? "long (200,000 bytes)" : "short");
}
BENCHMARK(BM_BareMapCopyUnmap)->ArgName("long")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
#endif

// Start-up in full-list mode, into the core's in-memory grid.
void BM_FillAllWordsFakeGrid(benchmark::State& state) {
  const BenchIndex& b = SharedIndex();
  for (auto _ : state) {
    FakeGrid grid;
    WordList list(grid, b.index);
    list.FillAllWords();
    benchmark::DoNotOptimize(grid.RowCount());
  }
}
BENCHMARK(BM_FillAllWordsFakeGrid)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lexmira::bench

BENCHMARK_MAIN();
