// A real dictionary from a Debian package (mueller7-dict, which the test command installs)
// imported by the real tool and looked up as JSON.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "support/dictionary_fixture.h"
#include "tools/tool_run.h"

namespace lexmira {
namespace {

namespace fs = std::filesystem;
using testing::Compile;
using testing::Lookup;
using testing::TempWorkDir;
using testing::ToolRun;

// Runs the two command-line tools end to end: Compile turns the installed dictd index into
// data/mueller, then Lookup reads that result and prints one JSON object per word. The lookup
// depends on the files the import left in the working folder, so an ASSERT on the exit status
// stops the test before later checks could run on missing output. A machine without the package
// skips the test instead of failing it.
TEST(RealDictionaryTest, PackagedDictdDictionaryImportsAndLooksUpAsJson) {
  const fs::path index = "/usr/share/dictd/mueller7.index";
  if (!fs::exists(index) || !fs::exists("/usr/share/dictd/mueller7.dict.dz")) {
    GTEST_SKIP() << "mueller7-dict is not installed (" << index
                 << " is missing): scripts/install-deps.sh installs it";
  }
  TempWorkDir work;
  std::size_t lines = 0;
  // Each newline in the index stands for one entry, so the expected count follows the installed
  // package instead of being a fixed number.
  for (char c : ReadFileBytes(index)) lines += c == '\n';
  const ToolRun compile = Compile(index.string() + " data/mueller");
  ASSERT_EQ(compile.status, 0) << compile.err;
  EXPECT_TRUE(compile.out.starts_with(
      index.string() + ": dictd \"Mueller English-Russian Dictionary\": " + std::to_string(lines) +
      " entries read, "))
      << compile.out;
  EXPECT_NE(compile.out.find("7 skipped (7 database information entries (00-database-*))"),
            std::string::npos)
      << compile.out;

  const ToolRun lookup =
      Lookup("--json --article data/mueller", "a priori\nAugust\nA-BOMB\nzzzzz\n");
  ASSERT_EQ(lookup.status, 0) << lookup.err;
  std::vector<std::string> out;
  // Only text ended by a newline is collected, so an unfinished last line would make the count
  // below fall short of four.
  for (std::size_t begin = 0, end; (end = lookup.out.find('\n', begin)) != std::string::npos;
       begin = end + 1) {
    out.push_back(lookup.out.substr(begin, end - begin));
  }
  ASSERT_EQ(out.size(), 4u) << lookup.out;
  EXPECT_TRUE(out[0].starts_with("{\"word\": \"a priori\", \"position\": ")) << out[0];
  EXPECT_NE(out[0].find("\"headword\": \"A PRIORI\", \"article\": \"a priori<br>[↗ɛɪpraɪ↗ɘ:raɪ]"),
            std::string::npos)
      << out[0];
  // Two entries, "august" and "August", merged into one article in the index's order.
  EXPECT_NE(out[1].find("\"headword\": \"AUGUST\", \"article\": \"august<br>"), std::string::npos)
      << out[1];
  EXPECT_LT(out[1].find("величественный"), out[1].find("<b>August</b>")) << out[1];
  EXPECT_NE(out[2].find("\"headword\": \"A-BOMB\", \"article\": \"A-bomb<br>"), std::string::npos)
      << out[2];
  // A word that isn't found still gets its line, with nulls, and the exit status stays 0.
  EXPECT_EQ(out[3],
            "{\"word\": \"zzzzz\", \"position\": null, \"headword\": null, \"article\": null}");
}

}  // namespace
}  // namespace lexmira
