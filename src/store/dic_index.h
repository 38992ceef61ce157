// DicIndex: the headword index, the lines of the .ogl file in file order. Each line is a
// headword, the separator U+2030 and a value; both are split off the line on request.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lexmira {

inline constexpr char16_t kNameValueSeparator = u'\u2030';

class DicIndex {
 public:
  DicIndex() = default;

  // Replaces the lines with those of the file; throws EFOpenError when it cannot be read.
  void Load(const std::filesystem::path& path);
  // Replaces the lines with those of an already decoded text, up to a U+0000 if it holds one.
  void LoadText(std::u16string_view text);
  // The same, keeping the text's own buffer: the lines stay where they are in it.
  void TakeText(std::u16string&& text);
  void Clear();

  std::int32_t Count() const { return static_cast<std::int32_t>(sep_.size()); }
  // Throw EListError outside 0 .. Count() - 1.
  std::u16string_view Line(std::int32_t i) const;
  std::u16string_view Headword(std::int32_t i) const;
  // Empty for a negative position or an empty headword.
  std::u16string_view Value(std::int32_t i) const;
  // Throws EConvertError for a value that is not a signed 32-bit decimal.
  std::int32_t IntValue(std::int32_t i) const;

  // Headword of a position known to be inside the index: the hot path of the lookup scan.
  std::u16string_view HeadwordUnchecked(std::int32_t i) const {
    return std::u16string_view(text_.data() + start_[i], sep_[i]);
  }

 private:
  void CheckPosition(std::int32_t i) const;

  std::u16string text_;               // the lines with their breaks, as loaded
  std::vector<std::uint32_t> start_;  // Count() line starts in text_, then the end of the last
  std::vector<std::uint32_t> sep_;    // headword length of each line (0 without a separator)
};

}  // namespace lexmira
