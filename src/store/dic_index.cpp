#include "store/dic_index.h"

#include <bit>
#include <cstring>
#include <limits>

#include "platform/errors.h"
#include "platform/integer.h"
#include "platform/text_file.h"

namespace lexmira {

namespace {

constexpr std::uint64_t kLanes = 0x0001000100010001u;
constexpr std::uint64_t kHigh = 0x8000800080008000u;

// The top bit of each 16-bit lane of four units that is a line break, a separator, a U+0000
// or another control below CR + 1, exactly, lane by lane (no borrow crosses a lane).
std::uint64_t SpecialLanes(std::uint64_t word) {
  const std::uint64_t below = ~((word | kHigh) - kLanes * (u'\r' + 1)) & ~word & kHigh;
  const std::uint64_t sep = word ^ (kLanes * kNameValueSeparator);
  const std::uint64_t zero = ~(((sep & ~kHigh) + ~kHigh) | sep) & kHigh;
  return below | zero;
}

// The four flags of SpecialLanes as bits 0 to 3, bit j for the unit j places after the first in
// memory. The multiplication gathers the lanes' top bits into bits 48 to 51 without carries.
std::uint64_t UnitBits(std::uint64_t lanes) {
  constexpr std::uint64_t kGather = std::endian::native == std::endian::little
                                        ? (1ull << 48) | (1ull << 33) | (1ull << 18) | (1ull << 3)
                                        : (1ull << 51) | (1ull << 34) | (1ull << 17) | 1ull;
  return ((lanes >> 15) * kGather) >> 48 & 0xF;
}

}  // namespace

void DicIndex::Load(const std::filesystem::path& path) {
  // Read once, into the buffer that is kept; the split below stops at a U+0000.
  TakeText(ReadTextFile(path));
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
  // One pass over the text: each line's first separator is noted as its break is sought. The
  // lines stay where they are, breaks and all. Breaks as ForEachLine has them: CR LF, CR or LF;
  // a U+0000 ends the text, as decoding a file does.
  const char16_t* const data = text_.data();
  std::size_t n = text_.size();
  std::size_t begin = 0;
  std::size_t sep = std::u16string::npos;
  auto add_line = [&](std::size_t next) {
    if (sep_.size() == static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      throw EListError("Index too large");
    }
    sep_.push_back(sep == std::u16string::npos ? 0 : static_cast<std::uint32_t>(sep - begin));
    start_.push_back(static_cast<std::uint32_t>(next));
    sep = std::u16string::npos;
    begin = next;
  };
  // Returns false at the U+0000 that ends the text.
  auto special = [&](std::size_t i) {
    if (i < begin) return true;  // the LF of a CR LF
    const char16_t c = data[i];
    if (c == kNameValueSeparator) {
      if (sep == std::u16string::npos) sep = i;
    } else if (c == u'\n' || c == u'\r') {
      add_line(c == u'\r' && i + 1 < n && data[i + 1] == u'\n' ? i + 2 : i + 1);
    } else if (c == u'\0') {
      n = i;
      return false;
    }
    return true;
  };
  // Sixty-four units at a time: one mask of the units looked for, then its bits in order. The
  // mask is built without a branch, so the irregular places of the breaks cost no mispredictions
  // inside a block.
  std::size_t i = 0;
  bool more = true;
  for (; more && i + 64 <= n; i += 64) {
    std::uint64_t mask = 0;
    for (std::size_t w = 0; w < 16; ++w) {
      std::uint64_t word;
      std::memcpy(&word, data + i + 4 * w, sizeof word);
      mask |= UnitBits(SpecialLanes(word)) << (4 * w);
    }
    for (; more && mask != 0; mask &= mask - 1) {
      more = special(i + static_cast<std::size_t>(std::countr_zero(mask)));
    }
  }
  for (; more && i < n; ++i) {
    if (data[i] <= u'\r' || data[i] == kNameValueSeparator) more = special(i);
  }
  if (begin < n) add_line(n);
  text_.resize(n);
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
  // The line's own break, if it has one, ends it: a line holds neither CR nor LF.
  const std::uint32_t begin = start_[i];
  std::uint32_t end = start_[i + 1];
  if (end > begin && text_[end - 1] == u'\n') --end;
  if (end > begin && text_[end - 1] == u'\r') --end;
  return std::u16string_view(text_.data() + begin, end - begin);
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
