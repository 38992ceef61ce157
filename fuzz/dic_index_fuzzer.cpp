// The headword index from outside bytes: decoding by the mark or the ANSI code page, the line
// breaks, and the headword and value of every line.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/errors.h"
#include "platform/integer.h"
#include "platform/text_file.h"
#include "store/dic_index.h"

using lexmira::fuzz::Require;

// The decoded text is split twice, by SplitLines and by the index itself, and the two results must
// agree line for line.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = lexmira::DecodeText(lexmira::fuzz::Bytes(data, size));
  Require(text.find(u'\0') == std::u16string::npos, "the decoded text stops at its first U+0000");
  const std::vector<std::u16string> lines = lexmira::SplitLines(text);

  lexmira::DicIndex index;
  index.LoadText(text);
  Require(index.Count() == static_cast<std::int32_t>(lines.size()), "one position per line");
  for (std::int32_t i = 0; i < index.Count(); ++i) {
    const std::u16string_view line = index.Line(i);
    Require(line == lines[static_cast<std::size_t>(i)], "a position holds its line whole");
    Require(line.find_first_of(u"\r\n") == std::u16string_view::npos, "no break inside a line");
    const std::u16string_view headword = index.Headword(i);
    const std::u16string_view value = index.Value(i);
    Require(headword == index.HeadwordUnchecked(i), "both headword reads agree");
    Require(headword.find(lexmira::kNameValueSeparator) == std::u16string_view::npos,
            "the headword ends at the first separator");
    // An empty headword is kept apart because its line need not be empty: the value must be empty
    // even then, so the line cannot be rebuilt from its two halves.
    if (headword.empty()) {
      Require(value.empty(), "an empty headword has an empty value");
    } else {
      // The length is compared first, which keeps line[headword.size()] inside the line. A
      // headword of 2 units and a value of 3 need a line of 6, with the separator at offset 2.
      Require(line.size() == headword.size() + 1 + value.size() &&
                  line[headword.size()] == lexmira::kNameValueSeparator &&
                  line.substr(headword.size() + 1) == value,
              "a line is its headword, the separator and its value");
    }
    // A value that does not convert raises EConvertError, which is an accepted outcome here.
    try {
      const std::int32_t number = index.IntValue(i);
      Require(number == lexmira::StrToInt(value), "the value converts as the platform does");
    } catch (const lexmira::EConvertError&) {
    }
  }
  // These are the nearest positions outside the index on either side; for an empty index they are
  // -1 and 0. Require aborts instead of throwing, so the catch below cannot hide a call that
  // returned normally.
  for (std::int32_t i : {-1, index.Count()}) {
    try {
      (void)index.Headword(i);
      Require(false, "a position outside the index raises the list error");
    } catch (const lexmira::EListError&) {
    }
  }
  // Unlike Headword, Value answers a negative position with an empty text and does not raise.
  Require(index.Value(-1).empty(), "the value of a negative position is empty");
  return 0;
}
