/*
 * Finds the first headword that begins with the typed text. The text is normalised into a key, the
 * key's first letter picks a stretch of the index, and that stretch is scanned in index order, so
 * the lowest matching position wins. Headwords are compared exactly as the index returns them;
 * only the typed side is normalised.
 */
#include "lookup/search_key.h"

#include <algorithm>
#include <bitset>

#include "platform/unicode.h"
#include "store/dic_index.h"
#include "store/letter_ranges.h"

namespace lexmira {

namespace {

const std::bitset<256> kLatinCapitals = [] {
  std::bitset<256> set;
  for (int c = 'A'; c <= 'Z'; ++c) set.set(static_cast<std::size_t>(c));
  return set;
}();

}  // namespace

std::u16string ReplaceYo(std::u16string_view s) {
  std::u16string out(s);
  std::replace(out.begin(), out.end(), u'\u0401', u'\u0415');
  return out;
}

bool IsCyrUpper(std::u16string_view s) {
  return !s.empty() && s[0] >= u'\u0410' && s[0] <= u'\u042F';
}

void FoldAccent(char16_t& c) {
  switch (c) {
    case u'\u00C0':
      c = u'A';
      break;
    case u'\u00C9':
      c = u'E';
      break;
    case u'\u00D6':
      c = u'O';
      break;
    default:
      break;
  }
}

// The bound comes first because bitset::test throws for a position of 256 or more.
bool IsLatinUpper(char16_t c) { return c < 256 && kLatinCapitals.test(c); }

std::u16string SearchKey(std::u16string_view entry_text) {
  // ReplaceYo runs last because it replaces only the capital: a typed 'ё' must be upper-cased
  // before it can become 'Е'.
  return ReplaceYo(UpperCase(Trim(entry_text)));
}

int RangeEntry(std::u16string_view key) {
  // A leading hyphen or apostrophe is skipped only before a plain capital: "-ТО" goes by its Т,
  // while "-5" or a lone "-" keeps the mark and gets entry 0.
  std::size_t p = 0;
  if (key.size() >= 2 && (key[0] == u'-' || key[0] == u'\'') &&
      (IsCyrUpper(key.substr(1, 1)) || IsLatinUpper(key[1]))) {
    p = 1;
  }
  const char16_t c = key[p];
  char16_t folded = c;
  // Folding affects only the choice of range: 'É' scans the range of E, but the key still holds
  // 'É' when it is compared.
  FoldAccent(folded);
  if (IsLatinUpper(folded)) return LetterEntry(folded);
  if (IsCyrUpper(key.substr(p, 1))) return LetterEntry(c);
  return 0;
}

std::optional<PositionRange> ScanRange(std::u16string_view key, std::int32_t count,
                                       const LetterRanges* ranges) {
  if (ranges == nullptr) return PositionRange{0, count - 1};
  const LetterRange& entry = (*ranges)[RangeEntry(key)];
  if (entry.first == -1) return std::nullopt;
  // A table that does not belong to the index may reach outside it: scan only what exists.
  return PositionRange{std::max(entry.first, 0), std::min(entry.last, count - 1)};
}

std::optional<std::int32_t> FindPrefix(const DicIndex& index, std::u16string_view key,
                                       PositionRange range) {
  for (std::int32_t i = range.first; i <= range.last; ++i) {
    std::u16string_view headword = index.HeadwordUnchecked(i);
    // The length test keeps the comparison inside the headword.
    if (headword.size() >= key.size() &&
        std::char_traits<char16_t>::compare(headword.data(), key.data(), key.size()) == 0) {
      return i;
    }
  }
  return std::nullopt;
}

std::optional<std::int32_t> FindFirstMatch(const DicIndex& index, const LetterRanges* ranges,
                                           std::u16string_view entry_text) {
  const std::u16string key = SearchKey(entry_text);
  if (key.empty()) return std::nullopt;
  std::optional<PositionRange> range = ScanRange(key, index.Count(), ranges);
  // Cutting to the index can leave nothing: a range of 500 to 600 with 300 headwords becomes 500
  // to 299.
  if (!range || range->last < range->first) return std::nullopt;
  return FindPrefix(index, key, *range);
}

}  // namespace lexmira
