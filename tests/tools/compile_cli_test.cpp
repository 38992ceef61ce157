// The command-line tool: exit status, messages, and what it leaves on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/text_file.h"
#include "support/dictionary_fixture.h"
#include "support/run_program.h"
#include "tools/compile_support.h"

namespace lexmira {
namespace {

namespace fs = std::filesystem;
using testing::Source;
using testing::TempWorkDir;
using testing::WriteFile;

// The status is the exit code, or -1 when the program did not run; out and err are the raw bytes
// of its two streams.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the tool in the current (temporary) working directory.
ToolRun RunCompiler(const std::vector<std::string>& args) {
  static const fs::path program = test_files::BuildPath(LEXMIRA_COMPILE_EXE);
  // Standard input is redirected from this empty file, which must exist before the run. All three
  // stream files go to the current directory, so a test makes its TempWorkDir before it calls
  // this. The next run overwrites them, and the result therefore carries copies.
  WriteFile("in.txt", std::string());
  const int status = test_files::RunProgram(program, args, "in.txt", "out.txt", "err.txt");
  return {status, ReadFileBytes("out.txt"), ReadFileBytes("err.txt")};
}

// The arguments separated by spaces.
ToolRun RunCompiler(const std::string& arguments) {
  // Splitting at white space drops empty pieces, so a line that starts with a space gives no empty
  // argument. An argument that itself contains a space needs the vector overload.
  std::vector<std::string> args;
  std::istringstream words(arguments);
  for (std::string word; words >> word;) args.push_back(word);
  return RunCompiler(args);
}

// Fit for every option: the letters stand in one run each, as --ranges needs, and all of them
// exist in Windows-1251, as --encoding ansi needs.
const std::string kGood = Source({"АХ\tАХ, межд.", "ДОМ\tДОМ, -а, м.", "КОТ\tКОТ, -а, м."});

TEST(CompileCliTest, SuccessPrintsNothingAndWritesTheSet) {
  TempWorkDir work;
  WriteFile("good.txt", kGood);
  // The folder out does not exist yet, and the slash at the end must not change the set's name,
  // which is the last folder's, ed.
  const ToolRun run = RunCompiler("--encoding ansi --ranges good.txt out/ed/");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  for (const char* file : {"out/ed/ed.ogl", "out/ed/ed.uvs", "out/ed/ed.dvc"}) {
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
  }
  // The size of the range table does not depend on the number of entries: letters without
  // headwords have their place in it too.
  EXPECT_EQ(fs::file_size("out/ed/ed.dvc"), 472u);
}

TEST(CompileCliTest, WithoutRangesAnOldRangeTableIsRemoved) {
  TempWorkDir work;
  WriteFile("good.txt", kGood);
  // The first run has to leave a range table, or its absence at the end would prove nothing.
  ASSERT_EQ(RunCompiler("--ranges --read-only good.txt ed").status, 0);
  ASSERT_TRUE(fs::exists("ed/ed.dvc"));
  // A read-only set is replaced all the same.
  const ToolRun run = RunCompiler("--encoding utf8 good.txt ed");
  EXPECT_EQ(run.status, 0) << run.err;
  // A table left over would give positions in an index that has since been replaced.
  EXPECT_FALSE(fs::exists("ed/ed.dvc"));
  EXPECT_TRUE(ReadFileBytes("ed/ed.ogl").starts_with("\xEF\xBB\xBF"));
}

TEST(CompileCliTest, WarningsGoToStandardErrorAndTheToolSucceeds) {
  TempWorkDir work;
  WriteFile("homonyms.txt", Source({"# two of a kind", "ДОМ\tДОМ, 1", "ДОМ\tДОМ, 2"}));
  const ToolRun run = RunCompiler("homonyms.txt ed");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.err.starts_with("warning: line 3: homonym of line 2")) << run.err;
  EXPECT_TRUE(fs::exists("ed/ed.uvs"));
}

// One refused source, with the options the refusal may depend on.
struct BadCase {
  const char* name;
  std::string source;
  std::string options;
  std::string prefix;  // start of the message
};

TEST(CompileCliTest, RefusedSourcesExitWithOneAndWriteNothing) {
  using namespace std::string_literals;
  const BadCase cases[] = {
      {"no TAB", Source({"ДОМ\tДОМ", "КОТ"}), "", "error: bad.txt:2: "},
      {"invalid UTF-8", Source({"ДОМ\tДОМ \xC3"}), "", "error: bad.txt:1: "},
      {"U+0000", Source({"ДОМ\tДО"s + '\0' + "М"}), "", "error: bad.txt:1: "},
      {"continuation first", Source({"\tДОМ"}), "", "error: bad.txt:1: "},
      {"not contiguous", Source({"КОТ\tКОТ", "ЛЕС\tЛЕС", "КИТ\tКИТ"}), "--ranges",
       "error: bad.txt:3: "},
      {"not in Windows-1251", Source({"ÀБ\tÀБ"}), "--encoding ansi", "error: bad.txt:1: "},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempWorkDir work;
    WriteFile("bad.txt", c.source);
    const ToolRun run = RunCompiler(c.options + " bad.txt out/ed");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with(c.prefix)) << run.err;
    // Looks for the parent folder out, not only for the set, so even an empty folder left behind
    // fails the test.
    EXPECT_FALSE(fs::exists("out")) << "files were written";
  }
}

TEST(CompileCliTest, RefusedSourceLeavesAnEarlierSetAsItWas) {
  TempWorkDir work;
  WriteFile("good.txt", kGood);
  ASSERT_EQ(RunCompiler("--ranges good.txt ed").status, 0);
  const std::string ogl = ReadFileBytes("ed/ed.ogl");
  const std::string uvs = ReadFileBytes("ed/ed.uvs");
  WriteFile("bad.txt", Source({"ЯМА\tЯМА", "без табуляции"}));
  EXPECT_EQ(RunCompiler("--ranges bad.txt ed").status, 1);
  EXPECT_EQ(ReadFileBytes("ed/ed.ogl"), ogl);
  EXPECT_EQ(ReadFileBytes("ed/ed.uvs"), uvs);
  EXPECT_TRUE(fs::exists("ed/ed.dvc"));
  // The three are ed.ogl, ed.uvs and ed.dvc; the stream files of the runs lie outside ed and do
  // not count.
  std::vector<fs::path> names;
  for (const auto& item : fs::directory_iterator("ed")) names.push_back(item.path().filename());
  EXPECT_EQ(names.size(), 3u) << "a temporary file was left";
}

// Names in any script reach the program whole from its command line (on Windows the wide one:
// the ANSI arguments would have lost the Japanese letters).
TEST(CompileCliTest, SourceAndFolderNamedInAnyScript) {
  TempWorkDir work;
  // Utf8Path builds the name from UTF-8; a narrow string taken directly would be read in the ANSI
  // code page on Windows.
  WriteFile(Utf8Path("исходник-日本.txt"), kGood);
  const ToolRun run = RunCompiler("исходник-日本.txt словари/ёлка-日本");
  EXPECT_EQ(run.status, 0) << run.err;
  for (const char* ext : {".ogl", ".uvs"}) {
    EXPECT_TRUE(fs::is_regular_file(Utf8Path(std::string("словари/ёлка-日本/ёлка-日本") + ext)))
        << ext;
  }
  // The name must also come back whole in the message, which is compared as UTF-8 bytes.
  const ToolRun missing = RunCompiler("нет-日本.txt ed");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("нет-日本.txt"), std::string::npos) << missing.err;
}

// The samples as the build compiles them (data/CMakeLists.txt): the program writes the bytes
// the library compiles.
TEST(CompileCliTest, TheSampleDictionariesCompileAsInTheLibrary) {
  // The same choice twice: options in the tool's words, compile as the library's values. Change
  // both together, or the byte comparison fails.
  struct Sample {
    const char* name;
    std::vector<std::string> options;
    CompileOptions compile;
  };
  const Sample samples[] = {
      {"tarvel",
       {"--encoding", "utf16", "--ranges"},
       {.encoding = IndexEncoding::kUtf16, .ranges = RangeMode::kRanges}},
      {"mirnel",
       {"--encoding", "ansi", "--ranges"},
       {.encoding = IndexEncoding::kAnsi, .ranges = RangeMode::kRanges}},
      {"lommer",
       {"--encoding", "utf8", "--no-ranges"},
       {.encoding = IndexEncoding::kUtf8, .ranges = RangeMode::kNone}},
  };
  for (const Sample& sample : samples) {
    SCOPED_TRACE(sample.name);
    TempWorkDir work;
    const fs::path source =
        test_files::BuildPath(LEXMIRA_SOURCE_DIR) / "data" / (std::string(sample.name) + ".txt");
    std::vector<std::string> args = sample.options;
    args.push_back(PathUtf8(source));
    args.push_back(sample.name);
    const ToolRun run = RunCompiler(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const CompiledDictionary compiled =
        Compile(ReadFileBytes(source), PathUtf8(source), sample.compile);
    const fs::path set = fs::path(sample.name) / sample.name;
    // Compared inside EXPECT_TRUE, so a difference does not print two whole files.
    EXPECT_TRUE(ReadFileBytes(set.string() + ".ogl") == compiled.ogl);
    EXPECT_TRUE(ReadFileBytes(set.string() + ".uvs") == compiled.uvs);
    // lommer is compiled without ranges, so for it the file must be absent; for the other two it
    // must exist.
    EXPECT_EQ(fs::exists(set.string() + ".dvc"), compiled.dvc.has_value());
    if (compiled.dvc) {
      EXPECT_TRUE(ReadFileBytes(set.string() + ".dvc") == *compiled.dvc);
    }
  }
}

// Status 2 means a mistake in the command line, status 1 a source that was refused or could not be
// read.
TEST(CompileCliTest, UsageAndItsMistakes) {
  TempWorkDir work;
  const ToolRun help = RunCompiler("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: lexmira-compile")) << help.out;

  // No a.txt exists here. Status 2 instead of 1 shows that the arguments are checked before the
  // source is opened.
  const std::pair<std::string, std::string> mistakes[] = {
      {"--encoding utf32 a.txt ed", "unknown encoding"},
      {"--sorted a.txt ed", "unknown option"},
      {"a.txt", "expected SOURCE and DICDIR"},
      {"--encoding", "needs a value"},
  };
  for (const auto& [arguments, text] : mistakes) {
    const ToolRun run = RunCompiler(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
  }

  const ToolRun missing = RunCompiler("missing.txt ed");
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.err.starts_with("error: Cannot open file")) << missing.err;
  EXPECT_FALSE(fs::exists("ed"));
}

}  // namespace
}  // namespace lexmira
