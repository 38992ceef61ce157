/*
 * Builds indexes from small texts and compares their lines, headwords and values with expected
 * ones. Load takes a file and has to settle its encoding first, while LoadText takes UTF-16 text
 * directly; either way the lines are then read by zero-based position. Expected results are
 * written out by hand, except in the randomized test, which gets them from a plain reference
 * splitter. Conversion to numbers is tested apart from loading, since a malformed value must not
 * stop a load.
 */
#include "store/dic_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/text_file.h"
#include "platform/unicode.h"
#include "support/error_matchers.h"
#include "support/fifo.h"
#include "support/temp_folder.h"

namespace lexmira {
namespace {

using testing::NamesFileWithReason;
using testing::StrEq;
using testing::ThrowsMessage;

using test_files::TempFolder;
using test_files::WriteFile;

std::vector<std::u16string> LinesOf(const DicIndex& index) {
  std::vector<std::u16string> lines;
  for (std::int32_t i = 0; i < index.Count(); ++i) lines.emplace_back(index.Line(i));
  return lines;
}

TEST(IndexTest, EveryEncodingLoadsTheSameLines) {
  const std::u16string text = u"ДОМ‰8\r\nЁЛКА‰20\r\n\r\nЯК‰26";
  // The literals are cut before the digits because a hex escape takes in every hex digit after it:
  // "\xB08" would be one escape, not a byte and an 8.
  const std::string utf8 =
      "\xD0\x94\xD0\x9E\xD0\x9C\xE2\x80\xB0"
      "8\r\n"
      "\xD0\x81\xD0\x9B\xD0\x9A\xD0\x90\xE2\x80\xB0"
      "20\r\n\r\n"
      "\xD0\xAF\xD0\x9A\xE2\x80\xB0"
      "26";
  // The last row alone has no mark. Its separator is the single byte 0x89, where UTF-8 needs three
  // bytes.
  const std::pair<const char*, std::string> rows[] = {
      {"UTF-16LE with mark", "\xFF\xFE" + test_files::Utf16Le(text)},
      {"UTF-16BE with mark", "\xFE\xFF" + test_files::Utf16Be(text)},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8},
      {"Windows-1251",
       "\xC4\xCE\xCC\x89"
       "8\r\n\xA8\xCB\xCA\xC0\x89"
       "20\r\n\r\n\xDF\xCA\x89"
       "26"},
  };
  const std::vector<std::u16string> lines = {u"ДОМ‰8", u"ЁЛКА‰20", u"", u"ЯК‰26"};
  TempFolder folder;
  for (const auto& [name, bytes] : rows) {
    WriteFile(folder / "index.ogl", bytes);
    DicIndex index;
    index.Load(folder / "index.ogl");
    EXPECT_EQ(LinesOf(index), lines) << name;
    // Stops the test on a short index, where the reads below could raise. The empty line counts,
    // so ЯК is at position 3, not 2.
    ASSERT_EQ(index.Count(), 4) << name;
    EXPECT_EQ(index.Headword(1), u"ЁЛКА") << name;
    EXPECT_EQ(index.IntValue(3), 26) << name;
  }
}

TEST(IndexTest, LineBreaksAndNulShapeTheLines) {
  using namespace std::string_literals;
  // A break ends a line and does not start one: "А‰2\r\n" gives one line, a lone "\r\n" one empty
  // line, and empty text none. CR LF is one break, while three LFs in a row leave two empty lines.
  // U+0000 ends the text, but the line it cuts is kept.
  const std::pair<std::u16string, std::vector<std::u16string>> rows[] = {
      {u"", {}},
      {u"А‰2", {u"А‰2"}},
      {u"А‰2\r\n", {u"А‰2"}},
      {u"А‰2\rБ‰4\nВ‰6\r\nГ‰8", {u"А‰2", u"Б‰4", u"В‰6", u"Г‰8"}},
      {u"А‰2\n\n\nБ‰4\n", {u"А‰2", u"", u"", u"Б‰4"}},
      {u"\r\n", {u""}},
      {u"А‰2\r\nБ‰4"s + u'\0' + u"\r\nВ‰6", {u"А‰2", u"Б‰4"}},
  };
  TempFolder folder;
  for (const auto& [text, lines] : rows) {
    WriteFile(folder / "index.ogl", "\xFF\xFE" + test_files::Utf16Le(text));
    DicIndex index;
    index.Load(folder / "index.ogl");
    EXPECT_EQ(LinesOf(index), lines) << Utf16ToUtf8(text);
  }
}

struct SplitRow {
  std::u16string line;
  std::u16string headword;
  std::u16string value;
};

TEST(IndexTest, HeadwordEndsAtTheFirstSeparatorAndTheValueTakesTheRest) {
  // An empty headword brings an empty value: "‰8" yields neither, although an 8 follows. In "А‰‰"
  // the second separator is the whole value.
  const SplitRow rows[] = {
      {u"ДОМ‰8", u"ДОМ", u"8"}, {u"ДОМ", u"", u""},  // no separator
      {u"‰8", u"", u""},                             // separator first
      {u"А‰1‰2", u"А", u"1‰2"},                      // further separators belong to the value
      {u"А‰‰", u"А", u"‰"},     {u"А‰", u"А", u""},
      {u"", u"", u""},          {u" А Б ‰ 12 ", u" А Б ", u" 12 "},  // nothing trimmed
  };
  for (const auto& row : rows) {
    DicIndex index;
    // The neighbours have separators of their own, so a search that ran past the end of the middle
    // line would find theirs and return wrong text.
    index.LoadText(u"ПЕРВЫЙ‰4\r\n" + row.line + u"\r\nПОСЛЕДНИЙ‰6");
    ASSERT_EQ(index.Count(), 3) << Utf16ToUtf8(row.line);
    EXPECT_EQ(index.Line(1), row.line);
    EXPECT_EQ(index.Headword(1), row.headword) << Utf16ToUtf8(row.line);
    EXPECT_EQ(index.HeadwordUnchecked(1), row.headword) << Utf16ToUtf8(row.line);
    EXPECT_EQ(index.Value(1), row.value) << Utf16ToUtf8(row.line);
  }
}

// The lines and headwords as the index defines them, the plain way: the text up to its first
// U+0000, split at every break, each headword the text before the line's first separator.
struct Reference {
  std::vector<std::u16string> lines;
  std::vector<std::u16string> headwords;
};
Reference ReferenceSplit(std::u16string_view text) {
  Reference r;
  r.lines = SplitLines(text.substr(0, std::min(text.size(), text.find(u'\0'))));
  for (const auto& line : r.lines) {
    const std::size_t sep = line.find(u'‰');
    // Without the npos test a line lacking a separator would become its own headword, as substr(0,
    // npos) returns the whole line.
    r.headwords.push_back(sep == std::u16string::npos ? u"" : line.substr(0, sep));
  }
  return r;
}

TEST(IndexTest, LinesAreFoundWhereverTheyFallInTheText) {
  // The load looks at many units at once: breaks, separators and a U+0000 at every offset, next
  // to units whose bits lie close to theirs (TAB, U+000E, U+2031, U+A030, U+8000, U+FFFF).
  const char16_t alphabet[] = {
      u'А', u'Я', u'7',      u' ',      u'\t',     u'\x0E',   u'\r',     u'\n',     u'\r', u'\n',
      u'‰', u'‰', u'\u2031', u'\u202F', u'\uA030', u'\u8000', u'\uFFFF', u'\u8D0D', u'\0'};
  std::uint32_t seed = 20240614;
  // A linear congruential generator that relies on unsigned wraparound modulo 2^32. Its low bits
  // repeat with short periods, so eight are dropped. Results run from 0 to below - 1, and below
  // must not be 0.
  auto next = [&seed](std::uint32_t below) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % below;
  };
  for (int round = 0; round < 3000; ++round) {
    std::u16string text(next(300), u' ');
    // Most rounds without U+0000, the last letter of the alphabet, so that the text runs long.
    const std::uint32_t letters = round % 4 == 0 ? std::size(alphabet) : std::size(alphabet) - 1;
    for (char16_t& c : text) c = alphabet[next(letters)];
    const Reference expected = ReferenceSplit(text);
    DicIndex index;
    index.LoadText(text);
    ASSERT_EQ(LinesOf(index), expected.lines) << "round " << round;
    for (std::int32_t i = 0; i < index.Count(); ++i) {
      ASSERT_EQ(index.Headword(i), expected.headwords[static_cast<std::size_t>(i)])
          << "round " << round << ", line " << i;
      const std::u16string& line = expected.lines[static_cast<std::size_t>(i)];
      // The headword's length doubles as the separator's position; zero covers both a missing and
      // a leading separator, whose values are empty alike. For "А‰" it is 1, and substr(2) on two
      // units is a valid empty string.
      const std::size_t sep = expected.headwords[static_cast<std::size_t>(i)].size();
      ASSERT_EQ(index.Value(i), sep == 0 ? u"" : line.substr(sep + 1))
          << "round " << round << ", line " << i;
    }
  }
}

TEST(IndexTest, ValuesConvertOnlyWhenAsked) {
  DicIndex index;
  // Loading succeeds although four of the seven values are no valid integers. A leading space or
  // plus sign converts, a trailing space does not.
  index.LoadText(u"А‰ 12\nБ‰+14\nВ‰16 \nГ\nД‰1‰2\nЕ‰-2147483648\nЖ‰2147483648");
  EXPECT_EQ(index.IntValue(0), 12);
  EXPECT_EQ(index.IntValue(1), 14);
  EXPECT_EQ(index.IntValue(5), -2147483647 - 1);
  // Position 3 has no separator, so its value is empty. 2147483648 is one above the 32-bit
  // maximum.
  const std::pair<std::int32_t, std::string> invalid[] = {
      {2, "'16 ' is not a valid integer value"},
      {3, "'' is not a valid integer value"},
      {4,
       "'1\xE2\x80\xB0"
       "2' is not a valid integer value"},
      {6, "'2147483648' is not a valid integer value"},
  };
  for (const auto& [i, message] : invalid) {
    EXPECT_THAT([&] { index.IntValue(i); }, ThrowsMessage<EConvertError>(StrEq(message))) << i;
  }
}

TEST(IndexTest, PositionsOutsideTheIndexRaiseTheListError) {
  DicIndex index;
  index.LoadText(u"А‰2\r\nБ‰4");
  auto expect_list_error = [](auto&& call, const std::string& message) {
    EXPECT_THAT(call, ThrowsMessage<EListError>(StrEq(message)));
  };
  // With two lines, 2 is the first position past the end. IntValue reports a bad position with
  // this error, not with a conversion error.
  expect_list_error([&] { index.Headword(2); }, "List index out of bounds (2)");
  expect_list_error([&] { index.Headword(-1); }, "List index out of bounds (-1)");
  expect_list_error([&] { index.Value(2); }, "List index out of bounds (2)");
  expect_list_error([&] { index.Line(2147483647); }, "List index out of bounds (2147483647)");
  expect_list_error([&] { index.IntValue(5); }, "List index out of bounds (5)");
  // The value of a negative position is empty, not an error.
  EXPECT_EQ(index.Value(-1), u"");
  EXPECT_EQ(index.Value(-2147483647 - 1), u"");

  DicIndex empty;
  empty.LoadText(u"");
  EXPECT_EQ(empty.Count(), 0);
  expect_list_error([&] { empty.Headword(0); }, "List index out of bounds (0)");
}

TEST(IndexTest, LinesKeepFileOrderAndDuplicates) {
  DicIndex index;
  index.LoadText(u"Б‰4\nА‰8\nБ‰12\nБ‰4");
  EXPECT_EQ(LinesOf(index), (std::vector<std::u16string>{u"Б‰4", u"А‰8", u"Б‰12", u"Б‰4"}));
  index.LoadText(u"Я‰2");  // a new load replaces the lines
  EXPECT_EQ(LinesOf(index), std::vector<std::u16string>{u"Я‰2"});
  index.Clear();
  EXPECT_EQ(index.Count(), 0);
}

TEST(IndexTest, AnIndexThatCannotBeOpenedFailsWithItsPath) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "folder.ogl");
  test_files::MakeFifo(folder / "fifo.ogl");
  WriteFile(folder / "empty.ogl", "");
  // Opening a FIFO for reading normally blocks until a writer appears, so the loads run under a
  // check that they do not wait.
  for (const auto& path : {folder / "absent.ogl", folder / "folder.ogl", folder / "fifo.ogl"}) {
    DicIndex index;
    test_files::ExpectNoWaitOn(folder / "fifo.ogl", [&] {
      EXPECT_THAT([&] { index.Load(path); }, ThrowsMessage<EFOpenError>(NamesFileWithReason(
                                                 "Cannot open file \"" + path.string() + "\". ")));
    });
    EXPECT_EQ(index.Count(), 0);
  }
  DicIndex index;
  index.Load(folder / "empty.ogl");
  EXPECT_EQ(index.Count(), 0);
}

}  // namespace
}  // namespace lexmira
