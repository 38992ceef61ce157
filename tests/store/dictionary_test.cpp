/*
 * Checks how a dictionary finds, loads and serves its data, using small files written to a
 * temporary folder. A Dictionary is given a base name and derives paths relative to the working
 * directory, so most tests switch that directory first. The data comes in by steps: detect the
 * letter ranges, look for the required files, load the index, open the article store, then fetch
 * articles by index position. Tests run these steps singly, through LoadData, or through
 * OpenDataFolder, which takes a path.
 */
#include "store/dictionary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/errors.h"
#include "platform/files.h"
#include "support/dictionary_fixture.h"
#include "support/fifo.h"
#include "support/temp_folder.h"

namespace lexmira {
namespace {

using test_files::TempFolder;
using test_files::WorkingDirectory;
using test_files::WriteFile;

TEST(DictionaryTest, DataPathsAreDicNameTwice) {
  EXPECT_EQ(DataFilePath("tarvel", kIndexExt), std::filesystem::path("tarvel") / "tarvel.ogl");
  Dictionary dictionary("mirnel");
  EXPECT_EQ(dictionary.Path(kArticlesExt), std::filesystem::path("mirnel") / "mirnel.uvs");
  EXPECT_EQ(dictionary.Path(kRangesExt), std::filesystem::path("mirnel") / "mirnel.dvc");
  EXPECT_TRUE(dictionary.Path(kIndexExt).is_relative());
  // Joined with the platform's separator.
#ifdef _WIN32
  EXPECT_EQ(dictionary.Path(kIndexExt).native(), L"mirnel\\mirnel.ogl");
#else
  EXPECT_EQ(dictionary.Path(kIndexExt).native(), "mirnel/mirnel.ogl");
#endif
}

enum class Kind { kAbsent, kFile, kFolder, kFifo };

// kAbsent matches no branch and leaves the path alone. The single byte in a file is no usable
// data, which is enough because the test using it looks at what kind of thing exists, not at its
// content.
void Make(const std::filesystem::path& path, Kind kind) {
  if (kind == Kind::kFile) WriteFile(path, "x");
  if (kind == Kind::kFolder) std::filesystem::create_directories(path);
  if (kind == Kind::kFifo) test_files::MakeFifo(path);
}

TEST(DictionaryTest, RequiredFilesAreTheIndexAndTheArticlesAsFiles) {
  struct Row {
    Kind ogl, uvs;
    bool exist;
  };
  const Row rows[] = {
      {Kind::kFile, Kind::kFile, true},    {Kind::kFile, Kind::kAbsent, false},
      {Kind::kAbsent, Kind::kFile, false}, {Kind::kFolder, Kind::kFile, false},
      {Kind::kFile, Kind::kFolder, false}, {Kind::kAbsent, Kind::kAbsent, false},
      {Kind::kFifo, Kind::kFile, false},   {Kind::kFile, Kind::kFifo, false},
  };
  for (const auto& row : rows) {
    TempFolder folder;
    WorkingDirectory cwd(folder.Path());
    // Made in advance, so that a kAbsent row lacks the file and not the whole folder.
    std::filesystem::create_directory("lommer");
    Make("lommer/lommer.ogl", row.ogl);
    Make("lommer/lommer.uvs", row.uvs);
    Dictionary dictionary("lommer");
    EXPECT_EQ(dictionary.RequiredFilesExist(), row.exist)
        << static_cast<int>(row.ogl) << " " << static_cast<int>(row.uvs);
  }
}

TEST(DictionaryTest, FilesAreFoundOnlyFromTheWorkingDirectory) {
  TempFolder folder;
  WriteFile(folder / "tarvel" / "tarvel.ogl", "x");
  WriteFile(folder / "tarvel" / "tarvel.uvs", "x");
  // Built before any working directory is set. The relative path is resolved at the time of each
  // check, so the same object fails inside "tarvel", where it would need a further "tarvel"
  // folder, and succeeds from the parent.
  Dictionary dictionary("tarvel");
  {
    WorkingDirectory cwd(folder / "tarvel");  // one level too deep
    EXPECT_FALSE(dictionary.RequiredFilesExist());
  }
  WorkingDirectory cwd(folder.Path());
  EXPECT_TRUE(dictionary.RequiredFilesExist());
}

TEST(DictionaryTest, LetterRangesAreSwitchedOnByAFileAndNeverOff) {
  TempFolder folder;
  WorkingDirectory cwd(folder.Path());
  Dictionary dictionary("mirnel");
  EXPECT_FALSE(dictionary.DetectLetterRanges());
  std::filesystem::create_directories("mirnel/mirnel.dvc");
  EXPECT_FALSE(dictionary.DetectLetterRanges());  // a folder does not count
  // One path serves the folder, the FIFO and the file in turn, so each has to go before the next
  // is made.
  std::filesystem::remove("mirnel/mirnel.dvc");
  test_files::MakeFifo("mirnel/mirnel.dvc");
  EXPECT_FALSE(dictionary.DetectLetterRanges());  // nor a FIFO
  EXPECT_FALSE(dictionary.HasLetterRanges());
  std::filesystem::remove("mirnel/mirnel.dvc");
  // 472 bytes make 59 entries of 8. Entry 27 starts at byte 216, with its first number there and
  // its last at 220, low byte first, so one non-zero byte is enough to set either.
  std::string record(472, '\0');
  record[8 * 27] = '\x05';      // 'А': first 5
  record[8 * 27 + 4] = '\x09';  // last 9
  WriteFile("mirnel/mirnel.dvc", record);
  EXPECT_TRUE(dictionary.DetectLetterRanges());
  dictionary.ReadLetterRanges();
  EXPECT_EQ(dictionary.Ranges()[27].first, 5);
  EXPECT_EQ(dictionary.Ranges()[27].last, 9);
  std::filesystem::remove("mirnel/mirnel.dvc");
  // With the file gone, a true result can come only from what the earlier detection left in the
  // object.
  EXPECT_TRUE(dictionary.DetectLetterRanges());
  EXPECT_TRUE(dictionary.HasLetterRanges());
}

TEST(DictionaryTest, LoadsTheIndexAndFetchesArticles) {
  TempFolder folder;
  WorkingDirectory cwd(folder.Path());
  // The index values below are byte offsets where articles end. The mark takes 2 bytes and the
  // first article 10 units, so it ends at 2 + 20 = 22. Two zero bytes follow, and the second
  // article runs from 24 to 24 + 6 = 30.
  std::string uvs = "\xFF\xFE" + test_files::Utf16Le(u"ЁЖ колючий") + std::string(2, '\0') +
                    test_files::Utf16Le(u"ЮЛА") + std::string(2, '\0');
  WriteFile("tarvel/tarvel.uvs", uvs);
  WriteFile("tarvel/tarvel.ogl",
            "\xEF\xBB\xBF\xD0\x81\xD0\x96\xE2\x80\xB0"
            "22\r\n\xD0\xAE\xD0\x9B\xD0\x90\xE2\x80\xB0"
            "30\r\n");
  Dictionary dictionary("tarvel");
  ASSERT_TRUE(dictionary.RequiredFilesExist());
  dictionary.SetGranularity(AllocationGranularity());
  dictionary.LoadIndex();
  dictionary.OpenStore();
  EXPECT_EQ(dictionary.Index().Count(), 2);
  EXPECT_EQ(dictionary.Index().Headword(0), u"ЁЖ");
  EXPECT_EQ(dictionary.GetArticle(0), u"ЁЖ колючий");
  EXPECT_EQ(dictionary.GetArticle(1), u"ЮЛА");
  dictionary.FreeIndex();
  dictionary.CloseStore();
  EXPECT_EQ(dictionary.Index().Count(), 0);
  EXPECT_FALSE(dictionary.Store().IsOpen());
}

TEST(DictionaryTest, AnIndexReadAheadIsTakenOrFailsAtItsOwnStep) {
  TempFolder folder;
  WorkingDirectory cwd(folder.Path());
  WriteFile("tarvel/tarvel.uvs", "\xFF\xFE" + test_files::Utf16Le(u"А") + std::string(2, '\0'));
  WriteFile("tarvel/tarvel.ogl", "\xFF\xFE" + test_files::Utf16Le(u"А‰4\r\n"));
  Dictionary dictionary("tarvel");
  dictionary.ReadIndexAhead();
  // What was read ahead counts, not what the file holds when the index's step comes.
  WriteFile("tarvel/tarvel.ogl", "\xFF\xFE" + test_files::Utf16Le(u"Б‰4\r\nВ‰6\r\n"));
  EXPECT_EQ(dictionary.Index().Count(), 0);  // nothing is seen before that step
  dictionary.LoadData();
  ASSERT_EQ(dictionary.Index().Count(), 1);
  EXPECT_EQ(dictionary.Index().Headword(0), u"А");
  EXPECT_EQ(dictionary.GetArticle(0), u"А");
  dictionary.FreeIndex();
  dictionary.LoadIndex();  // taken once: a later load reads the file
  EXPECT_EQ(dictionary.Index().Count(), 2);

  // A failed read raises nothing at once; its error comes at the index's step, before the store
  // is opened, and leaves the index empty.
  std::filesystem::remove("tarvel/tarvel.ogl");
  // The article file is still in place, so the failure can come only from the index, and a closed
  // store shows that loading stopped there.
  Dictionary failing("tarvel");
  failing.ReadIndexAhead();
  EXPECT_THAT([&] { failing.LoadData(); },
              ::testing::ThrowsMessage<EFOpenError>(::testing::HasSubstr("tarvel.ogl")));
  EXPECT_EQ(failing.Index().Count(), 0);
  EXPECT_FALSE(failing.Store().IsOpen());
  EXPECT_THROW(failing.LoadIndex(), EFOpenError);  // the file itself, now
}

// A base name with letters beyond any ANSI code page, found from the working directory as the
// viewer finds it and by path as the tools do.
TEST(DictionaryTest, DataFoldersNamedInAnyScriptOpen) {
  TempFolder folder;
  const std::string name = "толковый-日本";
  testing::WriteDictionary(folder.Path() / Utf8Path("словари"), name,
                           {{u"ЁЖ", u"ЁЖ колючий"}, {u"ЮЛА", u"ЮЛА"}});
  {
    WorkingDirectory cwd(folder.Path() / Utf8Path("словари"));
    Dictionary dictionary(name);
    ASSERT_TRUE(dictionary.FindDataFiles());
    dictionary.LoadData();
    EXPECT_EQ(dictionary.GetArticle(1), u"ЮЛА");
  }
  // The trailing slash must not leave the name empty: it comes from the last real folder in the
  // path.
  const auto opened = OpenDataFolder(folder.Path() / Utf8Path("словари/" + name + "/"));
  EXPECT_EQ(opened->DicName(), name);
  EXPECT_EQ(opened->GetArticle(0), u"ЁЖ колючий");
}

TEST(DictionaryTest, MissingFilesFailWithTheirOwnErrors) {
  TempFolder folder;
  WorkingDirectory cwd(folder.Path());
  Dictionary dictionary("lommer");
  // Nothing exists under this base name, and the error type tells which of the three reads failed.
  EXPECT_THROW(dictionary.LoadIndex(), EFOpenError);
  EXPECT_THROW(dictionary.OpenStore(), EMMFError);
  EXPECT_THROW(dictionary.ReadLetterRanges(), EInOutError);
}

// One rule for every tool that names a data folder by path.
TEST(DictionaryTest, DataFolderNameIsTheFoldersOwnName) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "work" / "tarvel");
  WorkingDirectory cwd(folder / "work" / "tarvel");
  struct Case {
    std::filesystem::path path;
    std::string name;
  };
  // The first three paths do not exist below the working directory, so the name is taken from the
  // path itself. Dots are resolved against the working directory: "." gives "tarvel" and ".."
  // gives "work". The root has no name and yields an empty one.
  const Case cases[] = {
      {"tarvel", "tarvel"},       {"out/mirnel/", "mirnel"},
      {"out/mirnel//", "mirnel"}, {".", "tarvel"},
      {"./", "tarvel"},           {"..", "work"},
      {"../tarvel/.", "tarvel"},  {"/", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DataFolderName(c.path), c.name) << c.path;
}

TEST(DictionaryTest, OpenDataFolderOpensAsTheViewerDoes) {
  TempFolder folder;
  WorkingDirectory cwd(folder.Path());
  EXPECT_THAT([] { OpenDataFolder("nowhere/ed"); },
              ::testing::ThrowsMessage<Exception>(::testing::StrEq(std::string(kDataMissing))));
  WriteFile("data/ed/ed.uvs", "\xFF\xFE" + test_files::Utf16Le(u"ЁЖ") + std::string(2, '\0'));
  WriteFile("data/ed/ed.ogl",
            "\xEF\xBB\xBF\xD0\x81\xD0\x96\xE2\x80\xB0"
            "6\r\n");
  // The range table is read first: a short one fails before the required files are tested.
  WriteFile("data/ed/ed.dvc", std::string(10, '\0'));
  EXPECT_THROW(OpenDataFolder("data/ed"), EInOutError);
  std::filesystem::remove("data/ed/ed.dvc");
  // A FIFO in place of a file is no file, for the tools as for the viewer, and is never read.
  for (const char* name : {"data/ed/ed.ogl", "data/ed/ed.uvs"}) {
    // The real file is set aside and put back after the check, so each pass has just one required
    // file replaced.
    std::filesystem::rename(name, "kept");
    test_files::MakeFifo(name);
    test_files::ExpectNoWaitOn(name, [] {
      EXPECT_THAT([] { OpenDataFolder("data/ed"); },
                  ::testing::ThrowsMessage<Exception>(::testing::StrEq(std::string(kDataMissing))));
    });
    std::filesystem::remove(name);
    std::filesystem::rename("kept", name);
  }
  test_files::MakeFifo("data/ed/ed.dvc");
  // Unlike the two required files, the range table is optional: a FIFO in its place counts as
  // absent, and the folder still opens.
  test_files::ExpectNoWaitOn("data/ed/ed.dvc",
                             [] { EXPECT_FALSE(OpenDataFolder("data/ed")->HasLetterRanges()); });
  std::filesystem::remove("data/ed/ed.dvc");
  const auto dictionary = OpenDataFolder("data/ed/");
  EXPECT_FALSE(dictionary->HasLetterRanges());
  // ЁЖ ends at byte 6, the 2 of the mark plus 4 for two letters, which matches the index value.
  EXPECT_EQ(dictionary->GetArticle(0), u"ЁЖ");
  // The test never sets a granularity, so a positive one shows that OpenDataFolder took care of
  // it.
  EXPECT_GT(dictionary->Store().Granularity(), 0);
}

}  // namespace
}  // namespace lexmira
