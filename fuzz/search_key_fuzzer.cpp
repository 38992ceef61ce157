// The lookup over an arbitrary index and an arbitrary range table (or none): FindFirstMatch
// gives the first position of the key's scan range whose headword begins with the key, and the
// word list then shows that position as its current row.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "lookup/search_key.h"
#include "lookup/word_list.h"
#include "platform/errors.h"
#include "store/dic_index.h"
#include "store/letter_ranges.h"
#include "support/fake_grid.h"

using lexmira::fuzz::Require;

namespace {

// The scan range by its documented rule, independently of ScanRange: the whole index, or the
// key's letter entry cut to the index, none when its first is -1.
std::optional<lexmira::PositionRange> ExpectedRange(const std::u16string& key, std::int32_t count,
                                                    const lexmira::LetterRanges* ranges) {
  if (ranges == nullptr) return lexmira::PositionRange{0, count - 1};
  const lexmira::LetterRange& r = (*ranges)[lexmira::RangeEntry(key)];
  if (r.first == -1) return std::nullopt;
  return lexmira::PositionRange{r.first < 0 ? 0 : r.first, r.last < count ? r.last : count - 1};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool window_mode = input.ConsumeBool();
  const std::string table = window_mode ? input.ConsumeBytesAsString(472) : std::string();
  const std::u16string entry_text = lexmira::fuzz::Units(input.ConsumeRandomLengthString(48));
  const std::u16string index_text = lexmira::fuzz::Units(input.ConsumeRemainingBytesAsString());

  lexmira::DicIndex index;
  index.LoadText(index_text);
  lexmira::LetterRanges ranges;
  ranges.Decode(table);
  const lexmira::LetterRanges* used = window_mode ? &ranges : nullptr;

  const std::optional<std::int32_t> found = lexmira::FindFirstMatch(index, used, entry_text);
  const std::u16string key = lexmira::SearchKey(entry_text);
  std::optional<std::int32_t> expected;
  if (!key.empty()) {
    if (auto range = ExpectedRange(key, index.Count(), used)) {
      for (std::int32_t i = range->first; i <= range->last && !expected; ++i) {
        if (index.Headword(i).starts_with(key)) expected = i;
      }
    }
  }
  Require(found == expected, "the first headword of the scan range that begins with the key");
  if (!found) return 0;

  // The word list brings the match up as the viewer does after a lookup.
  lexmira::testing::FakeGrid grid;
  lexmira::WordList list(grid, index);
  std::int32_t shown = -1;
  list.SetSelectHandler([&](std::int32_t row) { shown = row; });
  if (window_mode) {
    list.ShowWindowAt(*found);
    Require(list.WindowPositionOfRow(grid.Row()) == *found,
            "the window's current row is the match");
  } else {
    list.FillAllWords();
    list.CenterRow(*found);
    Require(grid.Row() == *found, "the full list's current row is the match");
  }
  Require(grid.Cell(grid.Row()) == index.Headword(*found), "the current row shows the headword");
  return 0;
}
