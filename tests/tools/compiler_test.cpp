/*
 * Compiles small sources in memory and checks the three results: the index, the article file and
 * the optional table of letter ranges. Most tests read the compiled bytes back through the
 * viewer's own classes, DicIndex, LetterRanges and ArticleStore, so the compiler is held to what
 * the viewer understands and not to a second description of the format. Others compare the
 * compiler's warnings with what the viewer's lookup finds, or check the line and text of an error.
 * Tests that write files do so in a temporary working directory, and the last one takes the sample
 * dictionaries through the whole path.
 */
#include "tools/compile/compiler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lookup/search_key.h"
#include "platform/files.h"
#include "platform/text_file.h"
#include "platform/unicode.h"
#include "store/article_store.h"
#include "store/dic_index.h"
#include "store/dictionary.h"
#include "store/letter_ranges.h"
#include "support/dictionary_fixture.h"
#include "support/run_program.h"
#include "tools/compile/output.h"
#include "tools/compile/reachability.h"
#include "tools/compile_support.h"

namespace lexmira {
namespace {

using testing::CompileSource;
using testing::Source;
using testing::TempWorkDir;

// The literals in this file are UTF-8, while headwords and articles are UTF-16.
std::u16string U(std::string_view utf8) { return Utf8ToUtf16(utf8); }

// The headword is in its indexed form, upper case with Ё as Е; the article is the text with its
// continuation lines joined.
struct Expected {
  std::u16string headword;
  std::u16string article;
};

// Index lines and articles as the viewer reads them back from the written files.
void ExpectReadsBack(const std::filesystem::path& dir, const std::string& name,
                     const std::vector<Expected>& expected) {
  DicIndex index;
  index.Load(dir / (name + ".ogl"));
  // A failed ASSERT leaves only this helper, not the calling test; it keeps the loop below from
  // asking for positions the index does not have.
  ASSERT_EQ(index.Count(), static_cast<std::int32_t>(expected.size()));
  ArticleStore store(index);
  store.SetGranularity(AllocationGranularity());
  store.OpenStore(dir / (name + ".uvs"));
  // An index line is the headword, U+2030 and the byte offset at which its article ends. The
  // offsets start at 2, after the mark FF FE. \"1812, год войны.\" has 16 code units, so its line
  // is 1812‰34.
  std::int64_t end = 2;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto position = static_cast<std::int32_t>(i);
    end += 2 * static_cast<std::int64_t>(expected[i].article.size());
    EXPECT_EQ(index.Line(position), expected[i].headword + u'\u2030' + U(std::to_string(end)))
        << "position " << i;
    EXPECT_EQ(store.GetArticle(position), expected[i].article) << "position " << i;
    // Steps over the U+0000 that closes the article; after the first article of the example the
    // next one starts at 36.
    end += 2;
  }
  // The last U+0000 is counted in, so the file must end right behind it.
  EXPECT_EQ(store.StoreSize(), end);
  store.CloseStore();
}

TEST(CompilerTest, EveryEncodingReadsBackTheSameIndexAndArticles) {
  // 14 code units and 4000 times 21. At two bytes each the article takes 168,028 bytes, more than
  // two of the 64 KiB steps in which Windows maps files, so reading it cannot rely on a single
  // step.
  const std::string long_text = [] {
    std::string text = "ДЛИННОЕ, прил.";
    for (int i = 0; i < 4000; ++i) text += " очень длинная статья";  // 84,014 code units
    return text;
  }();
  // Puts the special forms into one source: a comment, an empty line, a headword in lower case
  // with ё, continuation lines with one and two TABs, a leading hyphen and an empty article.
  const std::string source = Source({
      "# a comment line is skipped",
      "1812\t1812, год войны.",
      "",
      "ABC\tABC, <i>лат.</i> азбука.",
      "ДЛИННОЕ\t" + long_text,
      "ёлка\tЁЛКА, -и, ж. <span class=\"zag\">дерево</span>",
      "\tс иглами,",
      "\t\tвечнозелёное.",
      "-КА\t-КА, частица.",
      "ПУСТО\t",
  });
  // Only the headword is normalised: ёлка is indexed as ЕЛКА, but its article keeps Ё. Each
  // continuation is joined by one space, however many TABs it starts with.
  const std::vector<Expected> expected = {
      {u"1812", u"1812, год войны."},
      {u"ABC", U("ABC, <i>лат.</i> азбука.")},
      {U("ДЛИННОЕ"), U(long_text)},
      {U("ЕЛКА"), U("ЁЛКА, -и, ж. <span class=\"zag\">дерево</span> с иглами, вечнозелёное.")},
      {U("-КА"), U("-КА, частица.")},
      {U("ПУСТО"), u""},
  };
  struct Case {
    IndexEncoding encoding;
    std::string_view lead;  // the index's first bytes
  };
  // The ANSI index has no mark, so it starts with the first headword and the separator, which is
  // the byte 89 in Windows-1251. The articles and their offsets are expected to be the same in all
  // three cases: the encoding chosen concerns the index only.
  const Case cases[] = {{IndexEncoding::kUtf16, "\xFF\xFE"},
                        {IndexEncoding::kUtf8, "\xEF\xBB\xBF"},
                        {IndexEncoding::kAnsi, "1812\x89"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.encoding));
    TempWorkDir work;
    const CompiledDictionary compiled =
        CompileSource(source, {.encoding = c.encoding, .ranges = RangeMode::kRanges});
    // The text after << is evaluated only when the check fails, and then the list has a front
    // element.
    EXPECT_TRUE(compiled.warnings.empty()) << compiled.warnings.front().text;
    EXPECT_TRUE(compiled.ogl.starts_with(c.lead));
    WriteDictionary(compiled, work.Path() / "ed");
    ExpectReadsBack(work.Path() / "ed", "ed", expected);
  }
}

TEST(CompilerTest, EmptySourceGivesAnEmptyIndexAndABareArticleFile) {
  // Comments and empty lines make no entry, so both files hold nothing but the UTF-16 mark; UTF-16
  // is the default encoding.
  const CompiledDictionary compiled = CompileSource(Source({"# nothing yet", ""}));
  EXPECT_EQ(compiled.ogl, "\xFF\xFE");
  EXPECT_EQ(compiled.uvs, "\xFF\xFE");
  DicIndex index;
  index.LoadText(DecodeText(compiled.ogl));
  EXPECT_EQ(index.Count(), 0);
}

TEST(CompilerTest, SourceWithCrLfAndAMarkParsesLikeAPlainOne) {
  const CompiledDictionary compiled = CompileSource(
      "\xEF\xBB\xBF"
      "ДОМ\tДОМ, -а\r\n\tи ещё\r\nКОТ\tКОТ\r\n");
  ASSERT_EQ(compiled.entries.size(), 2u);
  EXPECT_EQ(compiled.entries[0].headword, U("ДОМ"));
  EXPECT_EQ(compiled.entries[0].article, U("ДОМ, -а и ещё"));
  EXPECT_EQ(compiled.entries[1].line, 3);
  EXPECT_EQ(compiled.entries[1].article, U("КОТ"));
}

TEST(CompilerTest, HeadwordsAreUpperCasedWithYoAsYe) {
  // Only Ё loses its mark; à becomes À and stays a letter of its own. The hyphen in front stays
  // too.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"ёлка", "ЕЛКА"}, {"ЁЖ", "ЕЖ"}, {"Дом", "ДОМ"}, {"à la", "À LA"}, {"-ка", "-КА"}};
  for (const auto& [written, indexed] : cases) {
    EXPECT_EQ(NormaliseHeadword(U(written)), U(indexed)) << written;
  }
}

// Decodes the table with the viewer's class and copies all its entries, so that tests can compare
// them by number.
std::vector<LetterRange> Ranges(const std::string& dvc) {
  LetterRanges table;
  table.Decode(dvc);
  std::vector<LetterRange> out;
  for (int e = 0; e < kLetterRangeCount; ++e) out.push_back(table[e]);
  return out;
}

TEST(CompilerTest, LetterRangesCoverEachLetterAndTheLookupFindsEveryHeadword) {
  const std::string source = Source({
      "1812\t1812",
      "ABC\tABC",
      "À LA\tÀ LA",
      "ÉTUDE\tÉTUDE",
      "'ZED\t'ZED",
      "АБА\tАБА",
      "-КА\t-КА",
      "КОТ\tКОТ",
      "ЯМА\tЯМА",
  });
  const CompiledDictionary compiled = CompileSource(source, {.ranges = RangeMode::kRanges});
  ASSERT_TRUE(compiled.dvc.has_value());
  ASSERT_EQ(compiled.dvc->size(), kLetterRangeRecordSize);
  // A pair of -1 stands for a letter that has no headword. Entry 0 is for other characters, 1 to
  // 26 are A to Z, and the Cyrillic letters start at 27, with К at 37 and Я at 58.
  std::vector<LetterRange> expected(kLetterRangeCount, LetterRange{-1, -1});
  expected[0] = {0, 0};
  // An accented Latin letter counts as its base letter: ABC and À LA share A, and ÉTUDE goes to E,
  // entry 5.
  expected[1] = {1, 2};
  expected[5] = {3, 3};
  expected[26] = {4, 4};
  // The apostrophe in front is passed over, so 'ZED belongs to Z. In the same way -КА joins КОТ
  // under К, at positions 6 and 7.
  expected[27] = {5, 5};
  expected[37] = {6, 7};
  expected[58] = {8, 8};
  const std::vector<LetterRange> written = Ranges(*compiled.dvc);
  for (int e = 0; e < kLetterRangeCount; ++e) {
    EXPECT_EQ(written[e].first, expected[e].first) << "entry " << e;
    EXPECT_EQ(written[e].last, expected[e].last) << "entry " << e;
  }

  DicIndex index;
  index.LoadText(DecodeText(compiled.ogl));
  LetterRanges ranges;
  ranges.Decode(*compiled.dvc);
  EXPECT_TRUE(compiled.warnings.empty());
  for (std::int32_t i = 0; i < index.Count(); ++i) {
    // Typed in lower case, as a user would, each headword must lead to its own position and not to
    // an earlier match.
    const std::u16string typed = LowerCase(index.Headword(i));
    EXPECT_EQ(FindFirstMatch(index, &ranges, typed), i) << Utf16ToUtf8(typed);
  }
}

TEST(CompilerTest, LetterNotContiguousIsRefusedNamingItAndTwoPositions) {
  const std::string source = Source({"КОТ\tКОТ", "ЛЕС\tЛЕС", "КИТ\tКИТ"});
  using ::testing::HasSubstr;
  EXPECT_THAT([&] { CompileSource(source, {.ranges = RangeMode::kRanges}); },
              ::testing::ThrowsMessage<ECompileError>(::testing::AllOf(
                  ::testing::StartsWith("src.txt:3: "), HasSubstr("range letter К"),
                  HasSubstr("position 0"), HasSubstr("position 2"))));
}

TEST(CompilerTest, GroupRangesGroupsStablyOtherFirstThenLatinThenCyrillic) {
  const std::string source =
      Source({"КОТ\tКОТ", "ZOO\tZOO", "ЛЕС\tЛЕС", "КИТ\tКИТ", "7-Й\t7-Й", "-КА\t-КА"});
  const CompiledDictionary compiled = CompileSource(source, {.ranges = RangeMode::kGroupRanges});
  std::vector<std::u16string> order;
  for (const SourceEntry& e : compiled.entries) order.push_back(e.headword);
  EXPECT_EQ(order,
            (std::vector<std::u16string>{u"7-Й", u"ZOO", U("КОТ"), U("КИТ"), U("-КА"), U("ЛЕС")}));
  EXPECT_EQ(compiled.entries[0].line, 5);  // lines stay those of the source
  const std::vector<LetterRange> written = Ranges(*compiled.dvc);
  // The ranges describe the order after grouping: 7-Й at 0, ZOO at 1, К from 2 to 4 and Л at 5.
  EXPECT_EQ(written[0].first, 0);
  EXPECT_EQ(written[26].first, 1);
  EXPECT_EQ(written[37].first, 2);
  EXPECT_EQ(written[37].last, 4);
  EXPECT_EQ(written[38].first, 5);
  EXPECT_EQ(written[38].last, 5);
}

TEST(CompilerTest, LongestTypeableKeyIsWhatTheEntryBoxGivesBack) {
  // The key is cut before the first character that cannot be typed, and then loses its spaces at
  // the end: \"A İ\" gives \"A\". A space in front leaves no key at all, since every prefix would
  // begin with it.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"À LA", "À LA"}, {"ДОМ ", "ДОМ"}, {" ДОМ", ""}, {"AİB", "A"}, {"A İ", "A"}, {"-КА", "-КА"},
  };
  for (const auto& [headword, key] : cases) {
    const std::u16string got = LongestTypeableKey(U(headword));
    EXPECT_EQ(got, U(key)) << headword;
    if (!got.empty()) {
      // A key is of use only if it comes back unchanged after being typed in lower case and turned
      // into a search key.
      EXPECT_EQ(SearchKey(LowerCase(got)), got) << headword;
    }
  }
}

// With a line number, at least one warning must have that line and contain the text; further
// warnings are allowed. With 0 the list must be empty.
struct WarningCase {
  const char* name;
  std::string source;
  RangeMode ranges;
  int line;               // 0: no warning at all
  std::string_view text;  // part of the warning
};

TEST(CompilerTest, WarnsAboutEveryHeadwordTypingCannotReach) {
  // The lookup returns the first headword that begins with the key, so an entry is shadowed by an
  // earlier, longer one: ДОМ finds ДОМАШНИЙ when that stands first. The \"in order\" case has the
  // short word first and gives no warning; its ЁЖ also shows that an article may begin with Ё
  // where the index has Е.
  const WarningCase cases[] = {
      {"homonym", Source({"ДОМ\tДОМ, 1", "ДОМ\tДОМ, 2"}), RangeMode::kNone, 2, "homonym of line 1"},
      {"homonym in a range", Source({"АХ\tАХ", "ДОМ\tДОМ, 1", "ДОМ\tДОМ, 2"}), RangeMode::kRanges,
       3, "homonym of line 2"},
      {"leading space", Source({" ДОМ\t ДОМ"}), RangeMode::kNone, 1, "begins with U+0020"},
      {"trailing space", Source({"ДОМ \tДОМ "}), RangeMode::kNone, 1, "ends with U+0020"},
      {"prefix shadowed", Source({"ДОМАШНИЙ\tДОМАШНИЙ", "ДОМ\tДОМ"}), RangeMode::kNone, 2,
       "the key \"ДОМ\" finds \"ДОМАШНИЙ\" (line 1) first"},
      {"prefix shadowed in a range", Source({"ДОМАШНИЙ\tДОМАШНИЙ", "ДОМ\tДОМ"}), RangeMode::kRanges,
       2, "finds \"ДОМАШНИЙ\""},
      {"hyphen word shadowed", Source({"-КАК\t-КАК", "-КА\t-КА"}), RangeMode::kRanges, 2,
       "finds \"-КАК\""},
      {"untypeable letter", Source({"AİB\tAİB"}), RangeMode::kNone, 1, "U+0130 at character 2"},
      {"untypeable first letter", Source({"İZ\tİZ"}), RangeMode::kNone, 1, "no key is a prefix"},
      {"article without its headword", Source({"ДОМ\tжилище"}), RangeMode::kNone, 1,
       "does not begin with its headword"},
      {"in order", Source({"ДОМ\tДОМ", "ДОМАШНИЙ\tДОМАШНИЙ", "ЁЖ\tЁЖ, -а"}), RangeMode::kRanges, 0,
       ""},
  };
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CompiledDictionary compiled = CompileSource(c.source, {.ranges = c.ranges});
    if (c.line == 0) {
      EXPECT_TRUE(compiled.warnings.empty()) << compiled.warnings.front().text;
      continue;
    }
    // One source can give several warnings, so all are searched and not just the first.
    bool found = false;
    for (const Warning& w : compiled.warnings) {
      found = found || (w.line == c.line && w.text.find(c.text) != std::string::npos);
    }
    EXPECT_TRUE(found) << (compiled.warnings.empty() ? "no warning"
                                                     : compiled.warnings.front().text);
  }
}

// The warnings agree with the viewer's own lookup over the files as written.
TEST(CompilerTest, UnreachableWarningsAgreeWithTheViewersLookup) {
  const std::string mixed = Source({
      "-\t-",
      "'Ä\t'Ä",
      "1812\t1812",
      "ABCD\tABCD",
      "ABC\tABC",
      "AİB\tAİB",
      "À LA\tÀ LA",
      "ДОМАШНИЙ\tДОМАШНИЙ",
      "ДОМ\tДОМ",
      "ДОМ\tДОМ",
      "ЁЖ\tЁЖ",
      "ЕЖ\tЕЖ",
      "-КАК\t-КАК",
      "-КА\t-КА",
      "КА\tКА",
      "КАК\tКАК",
      "КАКАО\tКАКАО",
  });
  // The key "-" scans the other characters' range only when there are ranges.
  const std::string hyphen = Source({"-КА\t-КА", "-\t-"});
  struct Case {
    const std::string& source;
    RangeMode mode;
    int unreachable;
  };
  // In the mixed source: ABC and AİB after ABCD, both ДОМ after ДОМАШНИЙ, ЕЖ after ЁЖ and
  // -КА after -КАК.
  const Case cases[] = {{mixed, RangeMode::kNone, 6},
                        {mixed, RangeMode::kRanges, 6},
                        {hyphen, RangeMode::kNone, 1},
                        {hyphen, RangeMode::kRanges, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    const CompiledDictionary compiled = CompileSource(c.source, {.ranges = c.mode});
    DicIndex index;
    index.LoadText(DecodeText(compiled.ogl));
    LetterRanges ranges;
    // Without a table the lookup gets a null pointer below and searches the whole index.
    if (compiled.dvc) ranges.Decode(*compiled.dvc);
    int unreachable = 0;
    for (std::int32_t j = 0; j < index.Count(); ++j) {
      // An entry is reachable if its longest key finds exactly its own position. AİB has only the
      // key \"A\", which finds ABCD first.
      const std::u16string key = LongestTypeableKey(index.Headword(j));
      const bool reachable = !key.empty() && FindFirstMatch(index, compiled.dvc ? &ranges : nullptr,
                                                            LowerCase(key)) == j;
      bool warned = false;
      for (const Warning& w : compiled.warnings) {
        // Position j is entry j, and its source line ties it to a warning. Only the two kinds that
        // mean an unreachable entry count; a remark on the article's text does not.
        warned = warned || (w.line == compiled.entries[j].line &&
                            (w.text.find("cannot be reached") != std::string::npos ||
                             w.text.starts_with("homonym")));
      }
      // Equality works in both directions: a missing warning fails, and so does a needless one.
      EXPECT_EQ(warned, !reachable) << Utf16ToUtf8(index.Headword(j));
      unreachable += !reachable;
    }
    EXPECT_EQ(unreachable, c.unreachable);
  }
}

TEST(CompilerTest, EachHomonymAfterTheFirstIsWarnedOnce) {
  const CompiledDictionary compiled =
      CompileSource(Source({"ДОМ\tДОМ, 1", "ДОМ\tДОМ, 2", "ДОМ\tДОМ, 3"}));
  ASSERT_EQ(compiled.warnings.size(), 2u);
  EXPECT_EQ(compiled.warnings[0].line, 2);
  EXPECT_EQ(compiled.warnings[1].line, 3);
  EXPECT_NE(compiled.warnings[1].text.find("homonym of line 1"), std::string::npos);
}

// The line is the one the message must name, and text is a part of the message.
struct ErrorCase {
  const char* name;
  std::string source;
  CompileOptions options;
  int line;
  std::string_view text;
};

TEST(CompilerTest, BadSourcesAreRefusedNamingTheLine) {
  using namespace std::string_literals;
  const ErrorCase cases[] = {
      {"no TAB", Source({"ДОМ\tДОМ", "КОТ КОТ"}), {}, 2, "no TAB"},
      {"U+0000", Source({"ДОМ\tДОМ"s + '\0' + "X"}), {}, 1, "U+0000"},
      {"continuation first", Source({"# comment", "\tпродолжение"}), {}, 2, "continuation"},
      {"bad byte", Source({"ДОМ\tДОМ", "КОТ\tКОТ \xFF"}), {}, 2, "invalid UTF-8"},
      {"overlong", Source({"ДОМ\tДОМ \xC0\xAF"}), {}, 1, "invalid UTF-8"},
      {"surrogate", Source({"ДОМ\tДОМ \xED\xA0\x80"}), {}, 1, "invalid UTF-8"},
      {"cut sequence", Source({"ДОМ\tДОМ \xD0", "КОТ\tКОТ"}), {}, 1, "invalid UTF-8"},
      {"bad byte in a comment", Source({"# \xFE", "ДОМ\tДОМ"}), {}, 1, "invalid UTF-8"},
      {"separator in headword", Source({"ДО‰М\tДО‰М"}), {}, 1, "U+2030"},
      {"not in Windows-1251",
       Source({"ДОМ\tДОМ", "ΩМЕГА\tΩМЕГА"}),
       {.encoding = IndexEncoding::kAnsi},
       2,
       "U+03A9"},
      {"article file too big",
       Source({"А\tА", "Б\tБ, буква", "В\tВ"}),
       {.max_article_file_bytes = 20},
       2,
       "beyond 20 bytes"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      CompileSource(c.source, c.options);
      // Reached only if nothing was thrown; without it a source accepted by mistake would pass the
      // test.
      ADD_FAILURE() << "no error";
    } catch (const ECompileError& error) {
      const std::string prefix = "src.txt:" + std::to_string(c.line) + ": ";
      EXPECT_TRUE(error.Message().starts_with(prefix)) << error.Message();
      EXPECT_NE(error.Message().find(c.text), std::string::npos) << error.Message();
    }
  }
}

TEST(CompilerTest, ArticleFileAtTheLimitIsAccepted) {
  // FF FE, "А" and its U+0000: 6 bytes.
  EXPECT_NO_THROW(CompileSource(Source({"А\tА"}), {.max_article_file_bytes = 6}));
  // The limit itself is still allowed; one byte less is refused.
  EXPECT_THROW(CompileSource(Source({"А\tА"}), {.max_article_file_bytes = 5}), ECompileError);
}

// The sample dictionaries compile with their demo options, and nothing in them is out of
// the lookup's reach but homonyms.
TEST(CompilerTest, SampleDictionariesCompileWithOnlyHomonymWarnings) {
  struct Sample {
    const char* name;
    CompileOptions options;
  };
  const Sample samples[] = {
      {"tarvel", {.encoding = IndexEncoding::kUtf16, .ranges = RangeMode::kRanges}},
      {"mirnel", {.encoding = IndexEncoding::kAnsi, .ranges = RangeMode::kRanges}},
      {"lommer", {.encoding = IndexEncoding::kUtf8, .ranges = RangeMode::kNone}},
  };
  for (const Sample& s : samples) {
    const std::filesystem::path path =
        test_files::BuildPath(LEXMIRA_SOURCE_DIR) / "data" / (std::string(s.name) + ".txt");
    SCOPED_TRACE(s.name);
    CompiledDictionary compiled;
    // Assigned inside the macro, so the result outlives the check; an exception ends the test
    // here, before the empty result is used.
    ASSERT_NO_THROW(compiled = Compile(ReadFileBytes(path), s.name, s.options));
    for (const Warning& w : compiled.warnings) {
      EXPECT_TRUE(w.text.starts_with("homonym")) << "line " << w.line << ": " << w.text;
    }

    // The viewer opens the set as a working folder holds it and reads every article back.
    TempWorkDir work;
    // The relative name puts the set into the temporary working directory, and the Dictionary
    // below opens it by the same name.
    WriteDictionary(compiled, s.name);
    Dictionary dictionary(s.name);
    ASSERT_TRUE(dictionary.RequiredFilesExist());
    // Detection comes before HasLetterRanges is asked, and its answer must match the options: true
    // for tarvel and mirnel, false for lommer.
    EXPECT_EQ(dictionary.DetectLetterRanges(), s.options.ranges != RangeMode::kNone);
    if (dictionary.HasLetterRanges()) dictionary.ReadLetterRanges();
    dictionary.LoadIndex();
    // The granularity is set before the store is opened, as in ExpectReadsBack.
    dictionary.SetGranularity(AllocationGranularity());
    dictionary.OpenStore();
    ASSERT_EQ(dictionary.Index().Count(), static_cast<std::int32_t>(compiled.entries.size()));
    for (std::int32_t i = 0; i < dictionary.Index().Count(); ++i) {
      EXPECT_EQ(dictionary.GetArticle(i), compiled.entries[i].article) << "position " << i;
    }
    // Closed before the temporary directory goes away at the end of the pass, since Windows may
    // refuse to delete files still in use.
    dictionary.CloseStore();
  }
}

}  // namespace
}  // namespace lexmira
