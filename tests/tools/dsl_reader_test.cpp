// The DSL reader: encodings and compression, headwords, the markup's HTML, cards, and the
// sources it refuses.
#include "tools/compile/dsl_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "platform/unicode.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "tools/compile/importer.h"
#include "tools/import_support.h"

namespace lexmira {
namespace {

using test_files::Utf16Be;
using test_files::Utf16Le;
using testing::Dictzip;
using testing::Gzip;

std::u16string U(std::string_view utf8) { return Utf8ToUtf16(utf8); }

std::string Sample() {
  return ReadFileBytes(test_files::BuildPath(LEXMIRA_SOURCE_DIR) / "tests/data/import/sample.dsl");
}

// Lines joined by CR LF after a one-line header.
std::string Dsl(std::initializer_list<std::string_view> lines) {
  std::string out = "#NAME \"Проба\"\r\n";
  for (std::string_view line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

// Gives the message of the ECompileError that refuses the source, or "" when it is read. Other
// exceptions pass through to the test.
std::string ReadError(const std::string& bytes) {
  try {
    ReadDslBytes(bytes);
  } catch (const ECompileError& e) {
    return e.Message();
  }
  return "";
}

// The body that the one card of the source gives.
std::u16string BodyOf(std::initializer_list<std::string_view> body_lines,
                      ImportStats* stats = nullptr) {
  // The headword is fixed, so a ~ in the body stands for дом, and each body line gets the tab that
  // marks it as one.
  std::string source = "#NAME \"x\"\nдом\n";
  for (std::string_view line : body_lines) source += "\t" + std::string(line) + "\n";
  const std::vector<ImportedEntry> entries = ReadDslBytes(source, stats);
  // A wrong number of cards comes back as text such as "(2 entries)", so a comparison shows the
  // count instead of reading past the vector.
  if (entries.size() != 1) return u"(" + U(std::to_string(entries.size())) + u" entries)";
  return entries[0].body;
}

TEST(DslReaderTest, EveryEncodingAndCompressionReadsTheSameCards) {
  const std::string utf8 = Sample();
  const std::u16string text = U(utf8);
  std::string cr_lf;
  // Works on bytes: in UTF-8 the byte of '\n' does not occur inside a longer character, so the
  // Cyrillic text is left whole.
  for (char c : utf8) cr_lf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string cr = utf8;
  std::replace(cr.begin(), cr.end(), '\n', '\r');
  // Kept in a variable because the dictzip and gzip cases pack the same bytes: the byte-order mark
  // then shows only after decompression, and the encoding has to be settled from the unpacked
  // data.
  const std::string utf16le = "\xFF\xFE" + Utf16Le(text);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8},
      {"UTF-16LE with a mark", utf16le},
      {"UTF-16BE with a mark", "\xFE\xFF" + Utf16Be(text)},
      {"UTF-16LE without a mark", Utf16Le(text)},
      {"UTF-16BE without a mark", Utf16Be(text)},
      {"CR LF line ends", cr_lf},
      {"lone CR line ends", cr},
      {"dictzip", Dictzip(utf16le, 100)},
      {"gzip", Gzip(utf16le)},
  };
  ImportStats stats;
  // The plain UTF-8 reading is the yardstick for the cases below. Its statistics and headwords are
  // checked first, so that the encodings cannot all agree on a wrong result.
  const std::vector<ImportedEntry> expected = ReadDslBytes(utf8, &stats);
  EXPECT_EQ(stats.format, "DSL");
  EXPECT_EQ(stats.title, "Пробный толковый словарь");
  EXPECT_EQ(stats.languages["index"], "Russian");
  EXPECT_EQ(stats.languages["contents"], "Russian");
  EXPECT_EQ(stats.media_dropped, 1u);
  EXPECT_EQ(stats.dropped_tags["[foo]"], 1u);
  std::vector<std::u16string> displays;
  for (const ImportedEntry& e : expected) displays.push_back(e.headword.display);
  EXPECT_EQ(displays,
            (std::vector<std::u16string>{U("за́мок"), U("замо́к"), U("ёлка"), U("елка"), U("елочка"),
                                         U("вод(а)"), U("водопад"), U("A&B")}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<ImportedEntry> entries = ReadDslBytes(c.bytes);
    // Stops the test here on a difference, because the loop below indexes both vectors with the
    // same i.
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].headword.display, expected[i].headword.display);
      EXPECT_EQ(entries[i].headword.indexed, expected[i].headword.indexed);
      EXPECT_EQ(entries[i].body, expected[i].body);
      // Equal line numbers show that CR LF counts as one line end, not two, and that a lone CR
      // counts as one.
      EXPECT_EQ(entries[i].headword.place.number, expected[i].headword.place.number);
    }
  }
}

TEST(DslReaderTest, HeadwordsKeepTheirSpellingAndIndexWithoutUnsortedParts) {
  struct Case {
    const char* line;
    const char* display;
    const char* key;  // after the importer's normalisation
  };
  // Unescaped braces enclose a part that is displayed but left out of the key: вод{(}а{)} shows as
  // вод(а) and is found as ВОДА. Escaped braces are ordinary text and stay in both. A double-brace
  // comment disappears from both. Spaces at the end of the line are dropped, while the two spaces
  // in два  слова survive in the display and shrink to one in the key.
  const Case cases[] = {
      {"з[']а[/']мок", "за́мок", "ЗАМОК"},
      {"замо́к", "замо́к", "ЗАМОК"},  // a combining acute written as such
      {"ёлка", "ёлка", "ЕЛКА"},
      {"вод{(}а{)}", "вод(а)", "ВОДА"},
      {"дом{[sup]2[/sup]}", "дом2", "ДОМ"},
      {"{(}по{)}ход", "(по)ход", "ПОХОД"},
      {"{не}по{ в счёт}", "непо в счёт", "ПО"},
      {"\\{не\\} скобка", "{не} скобка", "{НЕ} СКОБКА"},
      {"\\#хэш и \\[квадрат\\]", "#хэш и [квадрат]", "#ХЭШ И [КВАДРАТ]"},
      {"дом\t  ", "дом", "ДОМ"},
      {"два  слова", "два  слова", "ДВА СЛОВА"},
      {"дом{{заметка}}ик", "домик", "ДОМИК"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<ImportedEntry> entries =
        ReadDslBytes("#NAME \"x\"\n" + std::string(c.line) + "\n\tтекст\n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].headword.display, U(c.display));
    // The reader leaves out the unsorted parts but does not normalise, so the test applies
    // IndexKey itself to get upper case, Е for Ё and no stress marks.
    EXPECT_EQ(IndexKey(entries[0].headword.indexed), U(c.key));
  }
}

TEST(DslReaderTest, MarkupBecomesHtmlWithTheTextEscaped) {
  struct Case {
    // Body lines without their leading tab, which the loop adds. A line that yields something
    // becomes a div of its own.
    std::vector<std::string_view> lines;
    const char* html;
  };
  // Some rows fix a choice. A [c] without a usable colour gives green, and [m] without a number
  // indents like [m1]. A line that holds only a media reference leaves no div. Where [/b] comes
  // while [i] is still open, the i element is closed before b and opened again after it, so the
  // HTML stays nested; a tag open at the end of a line is likewise closed in that div and reopened
  // in the next. Unknown tags vanish and their text stays, even for a closing tag without an
  // opening one.
  const std::vector<Case> cases = {
      {{"[b]ж[/b] [i]к[/i] [u]п[/u] x[sup]2[/sup] y[sub]3[/sub]"},
       "<div><b>ж</b> <i>к</i> <u>п</u> x<sup>2</sup> y<sub>3</sub></div>"},
      {{"[c]з[/c] [c red]к[/c] [c #00ff00]ж[/c] [c \"><x]ф[/c]"},
       "<div><font color=\"green\">з</font> <font color=\"red\">к</font> "
       "<font color=\"#00ff00\">ж</font> <font color=\"green\">ф</font></div>"},
      {{"[p]м.[/p] [ex]пример[/ex] [com]прим.[/com]"},
       "<div><span style=\"color:green;font-style:italic\">м.</span> <span "
       "style=\"color:#555555\">пример</span> <span style=\"color:#2f4f4f\">прим.</span></div>"},
      {{"[trn]а[/trn] [!trs]б[/!trs] [*]в[/*] [lang id=1049]г[/lang] [lang "
        "name=\"Russian\"]д[/lang] "
        "[t]е[/t]"},
       "<div>а б в г д е</div>"},
      {{"[ref]дом[/ref], <<кот>> и [url]lexmira.example[/url]"},
       "<div><u>дом</u>, <u>кот</u> и <u>lexmira.example</u></div>"},
      {{"[m1]один[/m]", "[m]без числа[/m]", "[m3]три[/m]", "без отступа"},
       "<div style=\"margin-left:1em\">один</div><div style=\"margin-left:1em\">без числа</div>"
       "<div style=\"margin-left:3em\">три</div><div>без отступа</div>"},
      {{"в[']о[/']да"}, "<div>во\u0301да</div>"},
      {{"звук [s]dom.wav[/s] и картинка [s]dom.jpg[/s]", "[s]only.wav[/s]"},
       "<div>звук  и картинка </div>"},
      {{"\\[ \\] \\{ \\} \\~ \\\\ \\@ \\# \\<<"}, "<div>[ ] { } ~ \\ @ # &lt;&lt;</div>"},
      {{"~ и ~а"}, "<div>дом и дома</div>"},
      {{"a & b < c > d"}, "<div>a &amp; b &lt; c &gt; d</div>"},
      {{"x {{комментарий}}y", "a {{через", "строку}} b"}, "<div>x y</div><div>a</div><div>b</div>"},
      {{"[b]1[i]2[/b]3[/i]"}, "<div><b>1<i>2</i></b><i>3</i></div>"},
      {{"[b]начало", "конец[/b]"}, "<div><b>начало</b></div><div><b>конец</b></div>"},
      {{"[foo]чужой[/foo] [/bar]тег"}, "<div>чужой тег</div>"},
      {{"стрелка >> одна"}, "<div>стрелка &gt;&gt; одна</div>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lines.front()));
    // The headword has to be дом: the row with ~ expects дом and дома in its place.
    std::string source = "#NAME \"x\"\nдом\n";
    for (std::string_view line : c.lines) source += "\t" + std::string(line) + "\n";
    const std::vector<ImportedEntry> entries = ReadDslBytes(source);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].body, U(c.html));
  }
  ImportStats stats;
  // Only the counters matter here, so the body is ignored. An unknown tag is counted once for its
  // pair: two [foo] pairs give 2, not 4.
  BodyOf({"[s]a.wav[/s] [s]b.jpg[/s] [foo]x[/foo] [foo]y[/foo] [bar]z[/bar]"}, &stats);
  EXPECT_EQ(stats.media_dropped, 2u);
  EXPECT_EQ(stats.dropped_tags, (std::map<std::string, std::uint64_t>{{"[bar]", 1}, {"[foo]", 2}}));
}

TEST(DslReaderTest, CardsShareTheirBodyAndSubEntriesStandAlone) {
  // Headword lines that follow each other share one card. A line starting with @ and a word opens
  // a sub-entry, and a bare @ returns to the card around it. The blank line before the first
  // headword is skipped. #1 follows a body line directly and still starts a new card: once the
  // cards have begun, # is an ordinary first character.
  const std::vector<ImportedEntry> entries = ReadDslBytes(Dsl({
      "",
      "ёлка",
      "ель",
      "\tхвойное дерево",
      "  отступ пробелами",
      "\t@ ёлочка",
      "\tмаленькая ёлка, ~ тоже",
      "\t@",
      "\tконец статьи",
      "",
      "пихта",
      "\tдругое дерево",
      "#1 среди деревьев",
      "\tне заголовок",
  }));
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[4].headword.display, U("#1 среди деревьев"));
  // The parent card keeps an indented, underlined mention of the sub-entry in the place where it
  // stood, but none of its text.
  const std::u16string shared =
      U("<div>хвойное дерево</div><div>отступ пробелами</div>"
        "<div style=\"margin-left:1em\"><u>ёлочка</u></div><div>конец статьи</div>");
  EXPECT_EQ(entries[0].headword.display, U("ёлка"));
  EXPECT_EQ(entries[0].body, shared);
  EXPECT_EQ(entries[0].headword.place.number, 3u);
  EXPECT_EQ(entries[1].headword.display, U("ель"));
  EXPECT_EQ(entries[1].body, shared);
  // The sub-entry comes after both headwords of its parent card, and only once although they share
  // the body.
  EXPECT_EQ(entries[2].headword.display, U("ёлочка"));
  // Inside a sub-entry ~ stands for the sub-entry's own headword, not for ёлка or ель.
  EXPECT_EQ(entries[2].body, U("<div>маленькая ёлка, ёлочка тоже</div>"));
  EXPECT_EQ(entries[2].headword.place.number, 7u);
  EXPECT_EQ(entries[3].headword.display, U("пихта"));
  EXPECT_EQ(entries[3].body, U("<div>другое дерево</div>"));
}

TEST(DslReaderTest, RefusedSourcesNameTheLine) {
  auto utf16 = [](std::u16string_view text) { return "\xFF\xFE" + Utf16Le(text); };
  const std::string good = Gzip(Dsl({"дом", "\tтекст"}));
  std::string damaged_gzip = good;
  // A gzip file ends in four bytes of CRC-32 and four of length, so the sixth byte from the end
  // belongs to the CRC. XOR with a non-zero value is sure to change it.
  damaged_gzip[damaged_gzip.size() - 6] ^= 0x55;
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no header", "дом\n\tтекст\n", "test.dsl:1: not a DSL dictionary"},
      {"a zip archive", std::string("PK\x03\x04\x14\0\0\0", 8), "test.dsl:1: "},
      {"body first", Dsl({"\tтекст"}), "test.dsl:2: a body line (indented) before any headword"},
      {"unclosed tag", Dsl({"дом", "\t[b]жирный", "\tещё", "кот", "\tx"}),
       "test.dsl:3: [b] is not closed by the end of its card"},
      {"stray closing tag", Dsl({"дом", "\tтекст[/i]"}), "test.dsl:3: [/i] closes no open [i]"},
      {"unclosed bracket", Dsl({"дом", "\t[b текст"}),
       "test.dsl:3: '[' opens a tag that the line does not close"},
      {"unclosed bracket in a headword", Dsl({"дом[b", "\tтекст"}),
       "test.dsl:2: '[' opens a tag that the headword does not close"},
      {"invalid UTF-8", Dsl({"д\xFFом", "\tтекст"}),
       "test.dsl:2: invalid UTF-8 at byte 3 of the line (without a byte-order mark the text is "
       "read as UTF-8"},
      {"lone surrogate", utf16(u"#NAME \"x\"\nдом\n\tа\xD800б\n"),
       "test.dsl:3: invalid UTF-16: a lone surrogate at character 3"},
      {"cut UTF-16", utf16(u"#NAME \"x\"\nдом\n\tтекст\n") + "\x41",
       "test.dsl:4: the file ends inside a UTF-16 character"},
      {"U+0000", Dsl({"дом", std::string("\tте\0кст", 12)}), "test.dsl:3: U+0000 in the text"},
      {"include", Dsl({"#INCLUDE \"other.dsl\"", "дом", "\tтекст"}),
       "test.dsl:2: #INCLUDE is not supported"},
      {"damaged gzip", damaged_gzip, "test.dsl: byte "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string error = ReadError(c.bytes);
    // Compares the beginning only, as several expected messages stop before the details. An empty
    // error, meaning that the source was read, fails here too.
    EXPECT_TRUE(error.starts_with(c.message)) << error;
  }
  // With a mark the encoding is no guess: no advice about it.
  EXPECT_EQ(ReadError("\xEF\xBB\xBF" + Dsl({"д\xFFом", "\tтекст"})),
            "test.dsl:2: invalid UTF-8 at byte 3 of the line");
}

TEST(DslReaderTest, ArbitraryBytesNeverCrash) {
  // Cuts and byte changes of the sample, in UTF-8 and in UTF-16, are read or refused.
  const std::string utf8 = Sample();
  const std::string utf16 = "\xFF\xFE" + Utf16Le(U(utf8));
  std::mt19937 random(13);
  for (const std::string& base : {utf8, utf16}) {
    // The first cut leaves an empty source. Since 7 is odd, the cuts of the UTF-16 text fall both
    // between its two-byte units and inside them.
    for (std::size_t n = 0; n < base.size(); n += 7) ReadError(base.substr(0, n));
    for (int k = 0; k < 3000; ++k) {
      // A fresh copy each round, so a source has at most three changed bytes and most of it still
      // reads as DSL.
      std::string bytes = base;
      for (int flips = 0; flips < 3; ++flips) {
        bytes[random() % bytes.size()] = static_cast<char>(random());
      }
      ReadError(bytes);
    }
  }
}

}  // namespace
}  // namespace lexmira
