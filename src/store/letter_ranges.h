// LetterRanges: the 59 index ranges of the .dvc file, by range letter.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace lexmira {

struct LetterRange {
  std::int32_t first = 0;  // -1: no headword has this letter
  std::int32_t last = 0;
};

inline constexpr int kLetterRangeCount = 59;
inline constexpr std::size_t kLetterRangeRecordSize = 8 * kLetterRangeCount;  // 472

class LetterRanges {
 public:
  // Reads the first 472 bytes of the file; throws EInOutError when it cannot be opened or is
  // shorter ("Read beyond end of file"), keeping what was read.
  void Load(const std::filesystem::path& path);
  // Entries from a record of 472 little-endian bytes (shorter input fills a prefix).
  void Decode(std::string_view record);

  const LetterRange& operator[](int entry) const { return entries_[entry]; }
  LetterRange& operator[](int entry) { return entries_[entry]; }

 private:
  std::array<LetterRange, kLetterRangeCount> entries_{};
};

// Entry of a range letter: 1 to 26 for 'A' to 'Z', 27 to 58 for 'А' to 'Я', else 0.
inline int LetterEntry(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c - 64;
  if (c >= u'\u0410' && c <= u'\u042F') return c - 1013;
  return 0;
}

}  // namespace lexmira
