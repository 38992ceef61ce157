// Importing through the real tools: one command per dictionary, the summary, and what a
// refused source leaves on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "platform/unicode.h"
#include "support/dictionary_fixture.h"
#include "support/run_program.h"
#include "tools/import_support.h"
#include "tools/tool_run.h"

namespace lexmira {
namespace {

namespace fs = std::filesystem;
using testing::Compile;
using testing::Lookup;
using testing::TempWorkDir;
using testing::ToolRun;
using testing::WriteFile;

std::string Sample() {
  return ReadFileBytes(test_files::BuildPath(LEXMIRA_SOURCE_DIR) / "tests/data/import/sample.dsl");
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  // Does not descend into subfolders. The map sorts by name, so two snapshots compare equal
  // whatever order the folder lists its files in.
  for (const auto& item : fs::directory_iterator(folder)) {
    files[item.path().filename().string()] = ReadFileBytes(item.path());
  }
  return files;
}

// One small dictionary in each format, written into the working folder.
void WriteSources() {
  const std::string dsl = Sample();
  WriteFile("slovar.dsl", dsl);
  // Three layers at once: UTF-16LE text behind a byte-order mark, packed as dictzip in chunks of
  // 256 bytes.
  WriteFile("packed.dsl.dz",
            testing::Dictzip("\xFF\xFE" + test_files::Utf16Le(Utf8ToUtf16(dsl)), 256));
  // The type h marks the articles as HTML, so the tags of <b>зверь</b> are kept. synwordcount has
  // to agree with the one record written to star.syn below.
  const testing::StarDictFiles sd = testing::MakeStarDict(
      {{"дом", "жилище\nздание"}, {"кот", "<b>зверь</b>"}}, "sametypesequence=h\nsynwordcount=1\n");
  WriteFile("sd/star.ifo", sd.ifo);
  WriteFile("sd/star.idx", sd.idx);
  WriteFile("sd/star.dict.dz", testing::Dictzip(sd.dict, 8));
  // A synonym record is the word, a zero byte and the number of the entry it refers to. The
  // explicit length 11 keeps the zero byte: котик takes 10 bytes.
  std::string syn = std::string("котик\0", 11);
  // Four bytes, most significant first. Entries are numbered from 0, so 1 is кот.
  testing::AppendBe(syn, 1, 4);
  WriteFile("sd/star.syn", syn);
  const testing::DictdFiles dd =
      testing::MakeDictd({{"00-database-short", "00-database-short\n Тест\n"},
                          {"ёж", "Ёж\n  зверёк\n"},
                          {"уж", "уж\n  змея\n  и наречие\n"}});
  WriteFile("dd/zveri.index", dd.index);
  // The reader is given only the .index file and has to find the packed data beside it by name.
  WriteFile("dd/zveri.dict.dz", testing::Dictzip(dd.dict, 8));
}

TEST(ImportCliTest, EachFormatOpensAfterOneCommand) {
  // Has to come first: the relative paths below are resolved in this working folder.
  TempWorkDir work;
  WriteSources();
  struct Case {
    std::string source;
    std::string folder;
    std::string summary;
    std::string word;
    std::string json;
  };
  // Shared by the plain and the packed source, which hold the same text. за́мок and замо́к have
  // one key, and so have ёлка and елка, so 8 entries less 2 merged give 6 headwords.
  const std::string dsl_summary =
      ": DSL \"Пробный толковый словарь\" (Russian → Russian): 8 entries read, 6 headwords "
      "written, 2 merged into the "
      "article of an equal headword, 0 skipped; tags dropped: [foo] 1; media references "
      "dropped: 1\n";
  // Positions count from 0 in key order: A&B, ВОДА, ВОДОПАД, ЕЛКА puts Ёлка at 3. The StarDict
  // count of 3 is two words and one synonym, and the synonym's article names the word it leads to.
  // The dictd count of 3 includes the database entry, which is then listed as skipped.
  const std::vector<Case> cases = {
      {"slovar.dsl", "ed/slovar", "slovar.dsl" + dsl_summary, "Ёлка",
       "{\"word\": \"Ёлка\", \"position\": 3, \"headword\": \"ЕЛКА\", \"article\": \"ёлка<div "
       "style=\\\"margin-left:1em\\\"><span style=\\\"color:green;font-style:italic\\\">ж.</span> "
       "Вечнозелёное дерево; см. <u>ель</u> и <u>пихта</u>.</div>\"}\n"},
      {"packed.dsl.dz", "ed/packed", "packed.dsl.dz" + dsl_summary, "вода",
       "{\"word\": \"вода\", \"position\": 1, \"headword\": \"ВОДА\", \"article\": "
       "\"вод(<b>а)</b><div>Прозрачная жидкость [H<sub>2</sub>O] {без цвета} ~ @ # \\\\.</div>"
       "<div><span style=\\\"color:#2f4f4f\\\">Пример  для проверки.</span></div><div "
       "style=\\\"margin-left:1em\\\"><u>водопад</u></div><div><u>Конец</u> <sup>статьи</sup> о "
       "воде ˈvodə.</div>\"}\n"},
      {"sd/star.ifo", "ed/star",
       "sd/star.ifo: StarDict \"Пробный словарь\": 3 entries read, 3 headwords written, 0 merged "
       "into the article of an equal headword, 0 skipped\n",
       "котик",
       "{\"word\": \"котик\", \"position\": 2, \"headword\": \"КОТИК\", \"article\": \"котик → "
       "<b>кот</b><br><b>зверь</b>\"}\n"},
      {"dd/zveri.index", "ed/zveri",
       "dd/zveri.index: dictd \"Тест\": 3 entries read, 2 headwords written, 0 merged into the "
       "article of an equal headword, 1 skipped (1 database information entries "
       "(00-database-*))\n",
       "уж",
       "{\"word\": \"уж\", \"position\": 1, \"headword\": \"УЖ\", \"article\": "
       "\"уж<br>змея<br>  и наречие\"}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const ToolRun compile = Compile(c.source + " " + c.folder);
    EXPECT_EQ(compile.status, 0) << compile.err;
    EXPECT_EQ(compile.out, c.summary);
    EXPECT_EQ(compile.err, "");  // no progress line when standard error is no terminal
    // The files of a compiled set are named after their folder, so ed/slovar holds slovar.dvc.
    const std::string name = fs::path(c.folder).filename().string();
    EXPECT_TRUE(fs::exists(c.folder + "/" + name + ".dvc"));
    // Looks the word up in the finished set, so the test covers the whole way from the source to
    // the printed article, not just the compiler's report.
    const ToolRun lookup = Lookup("--json --article " + c.folder + " '" + c.word + "'");
    EXPECT_EQ(lookup.status, 0) << lookup.err;
    EXPECT_EQ(lookup.out, c.json);
  }
}

TEST(ImportCliTest, FormatOptionOverridesTheName) {
  TempWorkDir work;
  WriteFile("words.txt", Sample());
  EXPECT_EQ(Compile("words.txt ed/a").status, 1);  // the own format: no TAB
  // The same file and target as in the refused run: only the option differs, so it alone decides
  // the format. It is accepted both as two arguments and, below, with an equals sign.
  const ToolRun dsl = Compile("--format dsl words.txt ed/a");
  EXPECT_EQ(dsl.status, 0) << dsl.err;
  EXPECT_TRUE(dsl.out.starts_with("words.txt: DSL ")) << dsl.out;
  // The reverse case: the name ends in .dsl, but the content is in the own format.
  WriteFile("own.dsl", "ДОМ\tДОМ, жилище.\n");
  const ToolRun own = Compile("--format=own own.dsl ed/b");
  EXPECT_EQ(own.status, 0) << own.err;
  // The own format prints no summary, unlike the imported ones.
  EXPECT_EQ(own.out, "");
  EXPECT_FALSE(fs::exists("ed/b/b.dvc"));  // the own format keeps its default: no ranges

  // Mistakes in the command line end with status 2, while a source that is refused ends with 1.
  const std::pair<std::string, std::string> mistakes[] = {
      {"--format xdxf words.txt ed/c", "unknown format \"xdxf\""},
      {"--format", "--format needs a value"},
  };
  for (const auto& [arguments, message] : mistakes) {
    const ToolRun run = Compile(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  }
}

TEST(ImportCliTest, RangeAndEncodingOptionsApplyToImports) {
  TempWorkDir work;
  WriteSources();
  ASSERT_EQ(Compile("slovar.dsl ed/slovar").status, 0);
  // Without this the later check that the table is gone would prove nothing.
  ASSERT_TRUE(fs::exists("ed/slovar/slovar.dvc"));
  const ToolRun none = Compile("--no-ranges --encoding ansi slovar.dsl ed/slovar");
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_FALSE(fs::exists("ed/slovar/slovar.dvc"));  // the old table went with the old set
  // The first headword starts at the first byte of the file, so no byte-order mark can stand
  // before it.
  const std::string ogl = ReadFileBytes("ed/slovar/slovar.ogl");
  EXPECT_TRUE(ogl.starts_with("A&B\x89")) << ogl;  // Windows-1251, no mark
  // ЗАМОК is the sixth key after A&B, ВОДА, ВОДОПАД, ЕЛКА and ЕЛОЧКА, hence 5. The lookup prints
  // UTF-8 although the set is stored in Windows-1251.
  EXPECT_EQ(Lookup("ed/slovar замок").out, "5\tЗАМОК\n");

  // The second headword is a single letter that Windows-1251 does not have. The error names it in
  // its upper-case form, as it would be written to the set, and gives its line in the index.
  const testing::DictdFiles dd = testing::MakeDictd({{"дом", "дом\n x\n"}, {"ǅ", "ǅ\n y\n"}});
  WriteFile("latin.index", dd.index);
  WriteFile("latin.dict", dd.dict);
  const ToolRun ansi = Compile("--encoding ansi latin.index ed/latin");
  EXPECT_EQ(ansi.status, 1);
  EXPECT_EQ(ansi.err,
            "error: latin.index:2: the headword \"Ǆ\" has characters the ANSI code page "
            "(Windows-1251) lacks; use --encoding utf16 or utf8\n");
  // One headword that cannot be encoded refuses the whole dictionary, and no folder is left
  // behind.
  EXPECT_FALSE(fs::exists("ed/latin"));
}

TEST(ImportCliTest, RefusedSourcesChangeNothing) {
  TempWorkDir work;
  WriteSources();
  const testing::StarDictFiles sd = testing::MakeStarDict({{"дом", "жилище"}});
  const testing::DictdFiles dd = testing::MakeDictd({{"дом", "дом\n x\n"}});
  WriteFile("bad/tag.dsl", "#NAME \"x\"\nдом\n\t[b]жирный\n");
  WriteFile("bad/cut.ifo", sd.ifo);
  // The index record is 6 bytes of дом, a zero byte and two 4-byte numbers, 15 in all. Cutting 3
  // leaves the 12 that the message reports, while the .ifo still says 15.
  WriteFile("bad/cut.idx", sd.idx.substr(0, sd.idx.size() - 3));
  WriteFile("bad/cut.dict", sd.dict);
  WriteFile("bad/far.index", dd.index + "кот\tBAA\tB\n");
  WriteFile("bad/far.dict", dd.dict);
  WriteFile("bad/head.index", dd.index);
  // Byte 16 is the version in the dictzip table, so the header is refused before any data are
  // unpacked.
  WriteFile("bad/head.dict.dz", testing::Dictzip(dd.dict, 4).replace(16, 1, "\x09"));
  // The data file is left out on purpose; the message has to name both places where it was looked
  // for.
  WriteFile("bad/lonely.index", dd.index);
  struct Case {
    std::string source;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"bad/tag.dsl", "error: bad/tag.dsl:3: [b] is not closed by the end of its card\n"},
      {"bad/cut.ifo", "error: bad/cut.idx: holds 12 bytes, but the .ifo's idxfilesize says 15\n"},
      {"bad/far.index",
       "error: bad/far.index:2: the entry \"кот\" lies at bytes 4096 to 4097 of bad/far.dict, "
       "past its end (10 bytes)\n"},
      {"bad/head.index", "error: bad/head.dict.dz: byte 16: dictzip table version 9 is not 1\n"},
      {"bad/lonely.index",
       "error: bad/lonely.index: no data beside the index: neither bad/lonely.dict nor "
       "bad/lonely.dict.dz exists\n"},
  };
  ASSERT_EQ(Compile("slovar.dsl ed/slovar").status, 0);
  // Taken once, before the refused runs, so a change made by any of them shows in the comparisons
  // from then on.
  const std::map<std::string, std::string> before = Snapshot("ed/slovar");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // The target already holds a good set. A refused import has to leave each of its files as it
    // was, byte for byte.
    const ToolRun run = Compile(c.source + " ed/slovar");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(Snapshot("ed/slovar"), before);
    // The same source again with a target that does not exist yet: neither the folder nor its
    // parent may remain after the refusal.
    EXPECT_EQ(Compile(c.source + " fresh/slovar").status, 1);
    EXPECT_FALSE(fs::exists("fresh"));
  }
}

}  // namespace
}  // namespace lexmira
