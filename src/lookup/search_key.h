// The search key and the first-match scan of the incremental lookup.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lexmira {

class DicIndex;
class LetterRanges;

// Every 'Ё' (U+0401) becomes 'Е' (U+0415); the lower-case 'ё' is left.
std::u16string ReplaceYo(std::u16string_view s);
// The first character is a Cyrillic capital 'А' to 'Я' ('Ё' is not one).
bool IsCyrUpper(std::u16string_view s);
// 'À' -> 'A', 'É' -> 'E', 'Ö' -> 'O'; nothing else.
void FoldAccent(char16_t& c);
// 'A' to 'Z', tested through a set of 256 flags.
bool IsLatinUpper(char16_t c);

// Trimmed, upper-cased one code unit at a time, Ё replaced by Е; empty for a blank text.
std::u16string SearchKey(std::u16string_view entry_text);
// The LetterRanges entry that a non-empty key scans: 0 to 58.
int RangeEntry(std::u16string_view key);

struct PositionRange {
  std::int32_t first;
  std::int32_t last;  // inclusive; last < first is empty
};

// The positions a key scans: the whole index, or its letter's range cut to the index.
// nullopt when the letter's range has first = -1.
std::optional<PositionRange> ScanRange(std::u16string_view key, std::int32_t count,
                                       const LetterRanges* ranges);

// The first position in range whose headword begins with the key, code unit for code unit.
std::optional<std::int32_t> FindPrefix(const DicIndex& index, std::u16string_view key,
                                       PositionRange range);

// The whole lookup of an entry text; ranges is null in full-list mode.
std::optional<std::int32_t> FindFirstMatch(const DicIndex& index, const LetterRanges* ranges,
                                           std::u16string_view entry_text);

}  // namespace lexmira
