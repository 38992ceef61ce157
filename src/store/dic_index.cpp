#include "store/dic_index.h"

#include <limits>

#include "platform/errors.h"
#include "platform/integer.h"
#include "platform/text_file.h"

namespace lexmira {

void DicIndex::Load(const std::filesystem::path& path) {
  // Decoded once, into the buffer that is kept.
  TakeText(DecodeText(ReadFileBytes(path)));
}

void DicIndex::LoadText(std::u16string_view text) { TakeText(std::u16string(text)); }

void DicIndex::TakeText(std::u16string&& text) {
  if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
    throw EListError("Index too large");
  }
  Clear();
  text_ = std::move(text);
  // About one line per 16 units in real indexes; growing past it costs little.
  start_.reserve(text_.size() / 16 + 2);
  sep_.reserve(text_.size() / 16 + 1);
  start_.push_back(0);
  // One pass over the text: each line's first separator is noted as its break is sought, and the
  // lines are joined without their breaks. A line moves left over the breaks before it, so it is
  // never overwritten before it is read. Breaks as ForEachLine has them: CR LF, CR or LF.
  char16_t* const data = text_.data();
  const std::size_t n = text_.size();
  std::size_t end = 0;
  std::size_t begin = 0;
  std::size_t sep = std::u16string::npos;
  auto add_line = [&](std::size_t stop) {
    if (sep_.size() == static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      throw EListError("Index too large");
    }
    const std::size_t length = stop - begin;
    if (end != begin) std::char_traits<char16_t>::move(data + end, data + begin, length);
    end += length;
    start_.push_back(static_cast<std::uint32_t>(end));
    sep_.push_back(sep == std::u16string::npos ? 0 : static_cast<std::uint32_t>(sep - begin));
    sep = std::u16string::npos;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = data[i];
    if (c > u'\r' && c != kNameValueSeparator) continue;
    if (c == kNameValueSeparator) {
      if (sep == std::u16string::npos) sep = i;
    } else if (c == u'\n' || c == u'\r') {
      add_line(i);
      if (c == u'\r' && i + 1 < n && data[i + 1] == u'\n') ++i;
      begin = i + 1;
    }
  }
  if (begin < n) add_line(n);
  text_.resize(end);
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
