// lexmira-lookup: what it prints for each word, in both list modes, and how it fails.
#include "tools/lookup/lookup_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/unicode.h"
#include "store/dictionary.h"
#include "support/dictionary_fixture.h"
#include "support/run_program.h"
#include "view/page.h"

namespace lexmira {
namespace {

namespace fs = std::filesystem;
using testing::FixtureEntry;
using testing::TempWorkDir;
using testing::WriteDictionary;
using testing::WriteFile;

// The outcome of one run, with the same shape for RunTool and RunBinary, so that the last test can
// compare the library with the program field by field.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// Calls the tool's entry point in this process, with string streams in place of the standard ones.
// Without input the tool meets end of file at once, which is what the tests that pass words as
// arguments rely on.
ToolRun RunTool(const std::vector<std::string>& args, const std::string& input = {}) {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunLookupTool(args, in, out, err);
  return {status, out.str(), err.str()};
}

// Binary mode keeps CR, LF and zero bytes as they lie in the file; the range table test counts on
// that for its exact size. A file that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The real binary, in the current working directory, with the input from a file.
ToolRun RunBinary(const std::vector<std::string>& args, const std::string& input) {
  // The three stream files have relative names, so a TempWorkDir must be alive during the call to
  // take them.
  static const fs::path program = test_files::BuildPath(LEXMIRA_LOOKUP_EXE);
  WriteFile("stdin.txt", input);
  const int status = test_files::RunProgram(program, args, "stdin.txt", "stdout.txt", "stderr.txt");
  return {status, ReadAll("stdout.txt"), ReadAll("stderr.txt")};
}

// Positions 0..5; ДОМА stands before ДОМ, and the Д range of the table below starts at ДОМИК.
const std::vector<FixtureEntry> kEntries = {
    {u"АИСТ", u"АИСТ, -а, м. Птица."},
    {u"ДОМА", u"ДОМА, нареч. У себя."},
    {u"ДОМ", u"ДОМ, -а, м. <i>Жилой</i> дом &amp; двор."},
    {u"ДОМИК", u"ДОМИК, -а, м."},
    {u"ЕЛКА", u"ЕЛКА, -и, ж."},
    {u"42", u"42 — число."},
};

// Starts with all letters empty (-1, -1) and then opens three ranges, chosen so that a lookup
// through the table differs from a scan of the whole index.
std::vector<LetterRange> WindowRanges() {
  std::vector<LetterRange> r(kLetterRangeCount, LetterRange{-1, -1});
  r[0] = {5, 5};                     // other characters: 42
  r[LetterEntry(u'Д')] = {3, 3};     // ДОМИК only: ДОМА and ДОМ lie outside the range
  r[LetterEntry(u'Е')] = {4, 1000};  // reaches past the index's end
  return r;                          // А has first = -1
}

// Two data sets with the same entries: "slovo" has no range table, "win/slovo" has the one from
// WindowRanges. Any difference between their answers therefore comes from the table alone.
class LookupToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteDictionary(work_.Path(), "slovo", kEntries);
    const std::vector<LetterRange> ranges = WindowRanges();
    WriteDictionary(work_.Path() / "win", "slovo", kEntries, &ranges);
  }
  // GoogleTest builds a new fixture object for each test, so a test may remove or overwrite these
  // files without affecting the next one. The folder is also the working directory, which is why
  // the tests can name "slovo" by a relative path.
  TempWorkDir work_;
};

// Without a table the scan starts at position 0 and takes the first headword that begins with the
// key. For "дом" the key is ДОМ: АИСТ fails, ДОМА at 1 begins with it, and ДОМ at 2 is never
// reached.
TEST_F(LookupToolTest, EachWordGivesPositionTabHeadwordOrDash) {
  struct Case {
    std::string word;
    std::string line;
  };
  // Spaces and tabs around a word do not count, and ё is looked up as Е. An empty or blank word
  // gives a dash, although an empty prefix would fit any headword.
  const std::vector<Case> cases = {
      {"дом", "1\tДОМА"},  // the first match in index order, not the exact one
      {"ДОМ ", "1\tДОМА"},  {" \t Дом\t", "1\tДОМА"},
      {"доми", "3\tДОМИК"}, {"ёлка", "4\tЕЛКА"},
      {"Ёл", "4\tЕЛКА"},    {"а", "0\tАИСТ"},
      {"4", "5\t42"},       {"аистёнок", "-"},  // longer than every headword it begins
      {"кот", "-"},         {"", "-"},
      {"   ", "-"},         {"\xFF\xFE", "-"},  // invalid UTF-8 is a word like any other
  };
  // A word that is not found is an answer, not an error: the status stays 0 and nothing goes to
  // the error stream.
  for (const Case& c : cases) {
    const ToolRun run = RunTool({"slovo", c.word});
    EXPECT_EQ(run.status, 0) << c.word << ": " << run.err;
    EXPECT_EQ(run.out, c.line + "\n") << "word «" << c.word << "»";
    EXPECT_EQ(run.err, "");
  }
}

// For "дом" the table limits the scan to position 3, and ДОМИК begins with ДОМ, so the answer is 3
// instead of 1. For "дома" the same range holds nothing that begins with ДОМА, hence the dash.
TEST_F(LookupToolTest, WindowModeScansOnlyTheLetterRange) {
  struct Case {
    std::string word;
    std::string full;
    std::string window;
  };
  const std::vector<Case> cases = {
      {"дом", "1\tДОМА", "3\tДОМИК"},
      {"дома", "1\tДОМА", "-"},  // outside the Д range
      {"а", "0\tАИСТ", "-"},     // first = -1
      {"42", "5\t42", "5\t42"},
      {"ел", "4\tЕЛКА", "4\tЕЛКА"},  // a range past the end is cut at the index
      {"ея", "-", "-"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunTool({"slovo", c.word}).out, c.full + "\n") << c.word;
    const ToolRun window = RunTool({"win/slovo", c.word});
    EXPECT_EQ(window.status, 0) << window.err;
    EXPECT_EQ(window.out, c.window + "\n") << c.word;
  }
}

// The article follows its headword line and is closed with a line feed. A missing word gives its
// dash and no article line, so the output cannot be split into fixed groups of two lines.
TEST_F(LookupToolTest, ArticleFollowsAsStored) {
  const ToolRun run = RunTool({"--article", "slovo", "дом", "кот", "ел"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "1\tДОМА\nДОМА, нареч. У себя.\n"
            "-\n"
            "4\tЕЛКА\nЕЛКА, -и, ж.\n");
}

TEST_F(LookupToolTest, PageIsTheViewersPageWithTheHeadwordInBold) {
  WriteDictionary(work_.Path() / "one", "ed",
                  {{u"ДОМ", u"ДОМ, -а, м. <i>Жилой</i> дом &amp; двор."}});
  // The bold covers the first three characters, the length of ДОМ; the article's own tags and
  // references after it pass through unchanged.
  const std::string expected = "0\tДОМ\n" + Utf16ToUtf8(kHtmlHead) +
                               "<div align=\"justify\"><B>ДОМ</B>, -а, м. <i>Жилой</i> дом "
                               "&amp; двор.</div></body> </html>\n";
  // The folder may lie anywhere and be written with a trailing separator.
  for (const std::string& folder : {(work_.Path() / "one/ed").string(), std::string("one/ed/")}) {
    const ToolRun run = RunTool({"--page", folder, "до"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected) << folder;
  }
}

// The bold is measured by the headword's length and not by comparing text. ЭХО asks for three
// characters and gets the two there are, ЯК gets an empty pair of tags, and ЮГ takes "Се" from
// "Север", which it does not match.
TEST_F(LookupToolTest, BoldCoversHeadwordLengthEvenWhenTheArticleIsShorter) {
  const std::vector<FixtureEntry> entries = {{u"ЭХО", u"эх"}, {u"ЯК", u""}, {u"ЮГ", u"Север"}};
  WriteDictionary(work_.Path(), "short", entries);
  const ToolRun run = RunTool({"--page", "short", "эхо", "як", "юг"});
  const std::string head = Utf16ToUtf8(kHtmlHead) + "<div align=\"justify\">";
  const std::string tail = "</div></body> </html>\n";
  EXPECT_EQ(run.out, "0\tЭХО\n" + head + "<B>эх</B>" + tail + "1\tЯК\n" + head + "<B></B>" + tail +
                         "2\tЮГ\n" + head + "<B>Се</B>вер" + tail);
}

TEST_F(LookupToolTest, WordsComeFromStandardInputWithoutArguments) {
  // The leading byte order mark must not become part of "дом", nor the CR part of the word before
  // it. Blank lines still give a dash each, so output stays in step with input, and the last word
  // counts without a line end.
  const ToolRun run = RunTool({"slovo"},
                              "\xEF\xBB\xBF"
                              "дом\r\n\n  \nдоми\r\nкот\nёлка");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "1\tДОМА\n-\n-\n3\tДОМИК\n-\n4\tЕЛКА\n");
  // Empty input holds no words and prints nothing, unlike an empty word given as an argument,
  // which prints a dash.
  EXPECT_EQ(RunTool({"slovo"}, "").out, "");
}

TEST_F(LookupToolTest, MissingRequiredFilesEndWithTheViewersMessage) {
  WriteDictionary(work_.Path() / "noarticles", "ed", kEntries);
  fs::remove(work_.Path() / "noarticles/ed/ed.uvs");
  WriteDictionary(work_.Path() / "noindex", "ed", kEntries);
  fs::remove(work_.Path() / "noindex/ed/ed.ogl");
  fs::create_directories(work_.Path() / "dirindex/ed/ed.ogl");  // a folder is not a file
  // With the articles file present, the folder standing in place of the index is the one reason
  // left for this set to fail.
  WriteFile(work_.Path() / "dirindex/ed/ed.uvs", "\xFF\xFE");
  for (const std::string& folder :
       std::vector<std::string>{"absent", "noarticles/ed", "noindex/ed", "dirindex/ed", "/"}) {
    const ToolRun run = RunTool({folder, "дом"});
    EXPECT_EQ(run.status, 1) << folder;
    EXPECT_EQ(run.out, "") << folder;
    EXPECT_EQ(run.err, "lexmira-lookup: Базы словаря не найдены\n") << folder;
  }
}

TEST_F(LookupToolTest, RangeTableIsReadAsTheViewerReadsIt) {
  const fs::path dvc = work_.Path() / "win/slovo/slovo.dvc";
  std::string record = ReadAll(dvc);
  // The exact size matters below: one byte more must be accepted and one byte less refused.
  ASSERT_EQ(record.size(), 472u);
  WriteFile(dvc, record + "x");  // longer: only the first 472 bytes count
  // Position 3 shows that the longer table is still in use; a scan without it would answer 1,
  // ДОМА.
  EXPECT_EQ(RunTool({"win/slovo", "дом"}).out, "3\tДОМИК\n");

  // A short table ends the run with an error. It is not treated as absent, which would have fallen
  // back to the full scan.
  WriteFile(dvc, record.substr(0, 471));
  ToolRun run = RunTool({"win/slovo", "дом"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "lexmira-lookup: Read beyond end of file\n");

  // The table is read before the required files are tested, as at the viewer's start-up.
  fs::remove(work_.Path() / "win/slovo/slovo.uvs");
  EXPECT_EQ(RunTool({"win/slovo", "дом"}).err, "lexmira-lookup: Read beyond end of file\n");
}

TEST_F(LookupToolTest, FailedFetchSkipsThatWordAndTheOthersGoOn) {
  // Position 1's value ends in a space: its article cannot be fetched, nor position 2's.
  WriteFile(work_.Path() / "bad/bad.ogl",
            "\xEF\xBB\xBF"
            "АХ\xE2\x80\xB0"
            "6\nБЕГ\xE2\x80\xB0"
            "10 \nВОЗ\xE2\x80\xB0"
            "14\n");
  // Each index value is the byte offset where its article ends, and the next article starts there.
  // "a" with its zero unit fills bytes 2 to 6 after the byte order mark, "b" runs to 10 and "c" to
  // 14. The length is passed because the data holds zeros, and the literal is split because \xFE
  // would otherwise take the "a" as a further hex digit.
  WriteFile(work_.Path() / "bad/bad.uvs", std::string("\xFF\xFE"
                                                      "a\0\0\0b\0\0\0c\0\0\0",
                                                      14));
  // The failed word leaves no trace in the output, not even its headword line. The dash and the
  // second "ах" after it show that the run continues, while the status remembers the failure.
  const ToolRun run = RunTool({"--article", "bad", "ах", "бег", "юг", "ах"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "0\tАХ\na\n-\n0\tАХ\na\n");
  EXPECT_EQ(run.err, "lexmira-lookup: '10 ' is not a valid integer value\n");

  // Without an article to print nothing is fetched, so nothing fails.
  const ToolRun lines = RunTool({"bad", "бег", "воз"});
  EXPECT_EQ(lines.status, 0);
  EXPECT_EQ(lines.out, "1\tБЕГ\n2\tВОЗ\n");
}

// Usage errors end with 2, apart from the 1 that missing or damaged data gives. Messages are
// compared by their beginning, so the usage text after them may change.
TEST_F(LookupToolTest, UsageErrorsAndHelp) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err_start;
  };
  const std::vector<Case> cases = {
      {{}, 2, "lexmira-lookup: FOLDER is missing\nusage: "},
      {{"--article"}, 2, "lexmira-lookup: FOLDER is missing\n"},
      {{"--article", "--page", "slovo"}, 2, "lexmira-lookup: --article and --page exclude"},
      {{"--verbose", "slovo"}, 2, "lexmira-lookup: unknown option --verbose\n"},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(c.err_start)) << run.err;
  }
  const ToolRun help = RunTool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: lexmira-lookup [--json] [--article | --page] FOLDER"))
      << help.out;
  // After FOLDER every argument is a word, a leading hyphen included.
  EXPECT_EQ(RunTool({"--", "slovo", "--page"}).out, "-\n");
}

TEST(JsonStringTest, EscapesWhatJsonRequiresAndNothingElse) {
  struct Case {
    std::u16string text;
    std::string json;
  };
  const std::vector<Case> cases = {
      {u"", "\"\""},
      {u"дом ёж", "\"дом ёж\""},
      {u"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
      {u"1\n2\r3\t4\b5\f6", "\"1\\n2\\r3\\t4\\b5\\f6\""},
      {std::u16string(u"\0\x01\x1F\x7F", 4), "\"\\u0000\\u0001\\u001f\\u007f\""},
      {u"\u2028\u2029", "\"\\u2028\\u2029\""},  // line breaks to JavaScript
      {u"\U0001F600", "\"\xF0\x9F\x98\x80\""},  // a pair: one character in UTF-8
      {u"a\xD800z", "\"a\\ud800z\""},           // lone surrogates cannot be UTF-8
      {u"\xDC00\xD83D", "\"\\udc00\\ud83d\""},
      {u"<b>&amp;</b>", "\"<b>&amp;</b>\""},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.json;
}

TEST_F(LookupToolTest, JsonGivesOneObjectPerWordAndLine) {
  // The line break and quotes in the first article and the lone surrogate in the second test the
  // escaping: unescaped, the break would spread an object over two lines.
  WriteDictionary(work_.Path() / "json", "ed",
                  {{u"ДОМ", u"ДОМ, -а, м.\nВторая \"строка\"."}, {u"КОТ", u"КОТ\t\xD800"}});
  // The word is echoed as typed, not as the search key. A miss keeps the same members with null
  // values, and without --article or --page there is no fourth member.
  const ToolRun lines = RunTool({"--json", "json/ed", "до", "", "кит"});
  EXPECT_EQ(lines.status, 0) << lines.err;
  EXPECT_EQ(lines.out,
            "{\"word\": \"до\", \"position\": 0, \"headword\": \"ДОМ\"}\n"
            "{\"word\": \"\", \"position\": null, \"headword\": null}\n"
            "{\"word\": \"кит\", \"position\": null, \"headword\": null}\n");
  const ToolRun article = RunTool({"--article", "--json", "json/ed"}, "дом\nкот\nюг\n");
  EXPECT_EQ(article.out,
            "{\"word\": \"дом\", \"position\": 0, \"headword\": \"ДОМ\", \"article\": \"ДОМ, -а, "
            "м.\\nВторая \\\"строка\\\".\"}\n"
            "{\"word\": \"кот\", \"position\": 1, \"headword\": \"КОТ\", \"article\": "
            "\"КОТ\\t\\ud800\"}\n"
            "{\"word\": \"юг\", \"position\": null, \"headword\": null, \"article\": null}\n");
  const ToolRun page = RunTool({"--json", "--page", "json/ed", "кот"});
  EXPECT_EQ(page.out, "{\"word\": \"кот\", \"position\": 1, \"headword\": \"КОТ\", \"page\": " +
                          JsonString(ArticlePage(u"КОТ\t\xD800", 3)) + "}\n");
  // The expected page above comes from the library's own functions, so this literal check makes
  // sure that the bold headword is really there.
  EXPECT_NE(page.out.find("<B>КОТ</B>"), std::string::npos);
}

TEST_F(LookupToolTest, BinaryReadsStandardInputAndWritesOnlyResults) {
  const ToolRun run = RunBinary({"--article", "win/slovo"}, "дом\r\nдома\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "3\tДОМИК\nДОМИК, -а, м.\n-\n");
  EXPECT_EQ(run.err, "");

  // Words on the command line switch standard input off: reading "ignored" as well would have
  // added a second dash. The dash that is there belongs to the empty argument, which has to
  // survive the launch.
  const ToolRun args = RunBinary({"slovo", "ёлка", ""}, "ignored\n");
  EXPECT_EQ(args.out, "4\tЕЛКА\n-\n");
}

// Folder and words in any script reach the program whole (on Windows from the wide command line:
// the ANSI arguments would have lost the Japanese letters).
TEST_F(LookupToolTest, BinaryTakesFoldersAndWordsInAnyScript) {
  // The last part names both the folder and the files in it, so the tool has to carry these
  // letters into the file names too.
  WriteDictionary(work_.Path() / Utf8Path("словари"), "ёлка-日本", kEntries);
  const ToolRun run = RunBinary({"--", "словари/ёлка-日本", "ёлка", "дом", "日本"}, "");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "4\tЕЛКА\n1\tДОМА\n-\n");
}

TEST_F(LookupToolTest, BinaryExitsWithOneOnMissingData) {
  // A word is supplied, so the failure can only come from the data folder.
  const ToolRun run = RunBinary({"nowhere/slovo"}, "дом\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "lexmira-lookup: Базы словаря не найдены\n");
}

// The sample dictionaries as the build compiled them with lexmira-compile: every headword, typed
// in lower case, gives in the program the page it gives in the library.
TEST(LookupToolSampleTest, TheSampleDictionariesLookUpAsInTheLibrary) {
  const fs::path demo = test_files::BuildPath(LEXMIRA_DEMO_DIR);
  for (const char* edition : {"tarvel", "mirnel", "lommer"}) {
    SCOPED_TRACE(edition);
    const std::string folder = PathUtf8(demo / edition / edition);
    std::string words;
    {
      const std::unique_ptr<Dictionary> dictionary = OpenDataFolder(Utf8Path(folder));
      // With an empty index both runs would print nothing and agree, and the test would pass
      // without comparing a page.
      ASSERT_GT(dictionary->Index().Count(), 10);
      for (std::int32_t i = 0; i < dictionary->Index().Count(); ++i) {
        words += Utf16ToUtf8(LowerCase(dictionary->Index().Headword(i))) + "\n";
      }
    }
    // Created before RunBinary, which writes its stream files to the working directory. The folder
    // path is used both before and after this change of directory, so it must be valid from either
    // place.
    TempWorkDir work;
    const ToolRun library = RunTool({"--page", folder}, words);
    ASSERT_EQ(library.status, 0) << library.err;
    // Any miss would show as a line holding just a dash. The first line has no line feed before it
    // and needs its own check.
    EXPECT_FALSE(library.out.starts_with("-\n") || library.out.find("\n-\n") != std::string::npos);
    const ToolRun program = RunBinary({"--page", folder}, words);
    EXPECT_EQ(program.status, 0) << program.err;
    EXPECT_EQ(program.err, "");
    EXPECT_EQ(program.out.size(), library.out.size());
    // EXPECT_TRUE instead of EXPECT_EQ keeps a mismatch from printing all the pages of a
    // dictionary twice.
    EXPECT_TRUE(program.out == library.out);
  }
}

}  // namespace
}  // namespace lexmira
