#include "store/dic_index.h"

#include <limits>

#include "platform/errors.h"
#include "platform/integer.h"
#include "platform/text_file.h"

namespace lexmira {

void DicIndex::Load(const std::filesystem::path& path) {
  LoadText(DecodeText(ReadFileBytes(path)));
}

void DicIndex::LoadText(std::u16string_view text) {
  if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
    throw EListError("Index too large");
  }
  Clear();
  text_.reserve(text.size());
  start_.push_back(0);
  ForEachLine(text, [&](std::size_t begin, std::size_t length) {
    if (sep_.size() == static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      throw EListError("Index too large");
    }
    std::u16string_view line = text.substr(begin, length);
    std::size_t sep = line.find(kNameValueSeparator);
    text_.append(line);
    start_.push_back(static_cast<std::uint32_t>(text_.size()));
    sep_.push_back(sep == std::u16string_view::npos ? 0 : static_cast<std::uint32_t>(sep));
  });
  text_.shrink_to_fit();
}

void DicIndex::Clear() {
  text_.clear();
  start_.clear();
  sep_.clear();
}

void DicIndex::CheckPosition(std::int32_t i) const {
  if (i < 0 || i >= Count()) throw ListIndexError(i);
}

std::u16string_view DicIndex::Line(std::int32_t i) const {
  CheckPosition(i);
  return std::u16string_view(text_.data() + start_[i], start_[i + 1] - start_[i]);
}

std::u16string_view DicIndex::Headword(std::int32_t i) const {
  CheckPosition(i);
  return HeadwordUnchecked(i);
}

std::u16string_view DicIndex::Value(std::int32_t i) const {
  if (i < 0) return {};
  std::u16string_view line = Line(i);
  const std::uint32_t sep = sep_[i];
  if (sep == 0) return {};
  return line.substr(sep + 1);
}

std::int32_t DicIndex::IntValue(std::int32_t i) const { return StrToInt(Value(i)); }

}  // namespace lexmira
