/*
 * Checks how words enter the entry list and how that list survives on disk in CFiles/history.trv.
 * AddToHistory is tried on plain lists, while LoadHistory and SaveHistory run against real files
 * named by relative paths, so the working directory has to be a throwaway folder before either is
 * called. LoadHistory also makes the folder and the file, which is why tests that save without
 * loading first create CFiles themselves. The failure tests differ by platform: Windows refuses
 * through file sharing, POSIX through size limits and permission bits.
 */
#include "entry/history.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text_file.h"
#include "platform/unicode.h"
#include "support/dictionary_fixture.h"
#include "support/error_matchers.h"
#include "support/fakes.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#ifndef _WIN32
#include "support/permissions.h"
#endif

namespace lexmira {
namespace {

using testing::FakeEntry;
using testing::StrEq;
using testing::ThrowsMessage;
using Items = std::vector<std::u16string>;

// Makes n different words, wa, wb and so on; at 30, the most used here, the last letter is 'a' +
// 29, which is '~'.
Items Numbered(int n) {
  Items items;
  for (int i = 0; i < n; ++i) items.push_back(u"w" + std::u16string(1, char16_t(u'a' + i)));
  return items;
}

// One call of AddToHistory. selects_top is true in the rows whose word is already in the list,
// ignoring case: then the top item becomes selected with the caret at its end.
struct AddCase {
  const char* name;
  Items before;
  std::u16string word;
  Items after;
  bool selects_top;
};

TEST(HistoryTest, AddToHistoryCases) {
  Items n24 = Numbered(24), n30 = Numbered(30);
  // 24 items plus the new one make 25, so the last, wx, has to go.
  Items n24_after = n24;
  n24_after.insert(n24_after.begin(), u"новое");
  n24_after.pop_back();
  Items n30_after = n30;
  n30_after.insert(n30_after.begin(), u"новое");
  // A list loaded with 30 items is not cut down to 24: after the insertion the item at index 24
  // goes, which was wx at index 23, and the six behind it stay.
  n30_after.erase(n30_after.begin() + 24);
  const AddCase cases[] = {
      {"empty list", {}, u"ДОМ", {u"дом"}, false},
      {"new word on top", {u"кот"}, u"ДОМ", {u"дом", u"кот"}, false},
      {"same word again", {u"дом"}, u"ДОМ", {u"дом"}, true},
      {"moves to the top", {u"кот", u"дом", u"лес"}, u"ДОМ", {u"дом", u"кот", u"лес"}, true},
      {"case only differs", {u"кот", u"ёлка"}, u"ЁЛКА", {u"ёлка", u"кот"}, true},
      {"24 stay 24", n24, u"НОВОЕ", n24_after, false},
      {"30 loaded keep 30", n30, u"НОВОЕ", n30_after, false},
      {"empty word", {u"кот"}, u"", {u"", u"кот"}, false},
      {"only first duplicate removed",
       {u"дом", u"кот", u"дом"},
       u"ДОМ",
       {u"дом", u"кот", u"дом"},
       true},
  };
  for (const auto& c : cases) {
    FakeEntry entry;
    entry.SetItems(c.before);
    AddToHistory(entry, c.word);
    EXPECT_EQ(entry.Items(), c.after) << c.name;
    EXPECT_EQ(entry.Selected() == 0, c.selects_top) << c.name;
    if (c.selects_top) {
      EXPECT_TRUE(entry.CaretAtEnd()) << c.name;
    }
  }
}

class HistoryFileTest : public ::testing::Test {
 protected:
  testing::TempWorkDir dir_;
};

TEST_F(HistoryFileTest, FirstRunCreatesTheFolderAndAnEmptyFile) {
  FakeEntry entry;
  LoadHistory(entry);
  EXPECT_TRUE(std::filesystem::is_directory("CFiles"));
  EXPECT_EQ(std::filesystem::file_size("CFiles/history.trv"), 0u);
  EXPECT_EQ(entry.ItemCount(), 0);
}

struct FormatCase {
  const char* name;
  std::string bytes;
  Items items;
};

TEST_F(HistoryFileTest, ReadsEveryFormItems) {
  // Rows with embedded nuls pass a length, since a plain literal would stop at the first. A line
  // break ends an item, so one at the very end adds no empty item, while text after the last break
  // still counts.
  const FormatCase cases[] = {
      {"utf-8 mark", "\xEF\xBB\xBF\xD0\x94\xD0\xBE\xD0\xBC\r\nab\r\n", {u"дом", u"ab"}},
      {"utf-16le mark", std::string("\xFF\xFE\x14\x04\x3E\x04\n\0", 8), {u"до"}},
      {"utf-16be mark", std::string("\xFE\xFF\x04\x14\x04\x3E", 6), {u"до"}},
      {"windows-1251", "\xC4\xEE\xEC\r\xB8\xEB\xEA\xE0", {u"дом", u"ёлка"}},
      {"empty lines kept", "a\n\nb\r\n\r\n", {u"a", u"", u"b", u""}},
      {"nul ends the text", std::string("a\nb\0c\nd", 7), {u"a", u"b"}},
      {"upper case shown lower", "\xC4\xCE\xCC", {u"дом"}},
  };
  for (const auto& c : cases) {
    testing::WriteFile("CFiles/history.trv", c.bytes);
    FakeEntry entry;
    LoadHistory(entry);
    EXPECT_EQ(entry.Items(), c.items) << c.name;
  }
}

TEST_F(HistoryFileTest, BinaryAndHugeFilesLoadAsText) {
  std::string binary;
  // 37 is odd, so the bytes run through all 256 values, 16 times over, nuls and line breaks
  // included. Only the absence of an exception is checked.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37 + 11) % 256);
  testing::WriteFile("CFiles/history.trv", binary);
  FakeEntry entry;
  EXPECT_NO_THROW(LoadHistory(entry));
  testing::WriteFile("CFiles/history.trv", std::string(10 * 1024 * 1024, 'a'));
  // The same entry is loaded again, so a count of 1 also shows that loading replaces the old
  // items.
  LoadHistory(entry);
  ASSERT_EQ(entry.ItemCount(), 1);
  EXPECT_EQ(entry.Item(0).size(), 10u * 1024 * 1024);
}

TEST_F(HistoryFileTest, SavesUtf8WithAMarkAndReadsItBack) {
  FakeEntry entry;
  entry.SetItems({u"ёлка", u"à la", u"日本"});
  std::filesystem::create_directory("CFiles");
  SaveHistory(entry);
  // The last item gets its line break too. The letters à and 日本 do not exist in windows-1251, so
  // the round trip depends on UTF-8.
  EXPECT_EQ(ReadFileBytes("CFiles/history.trv"),
            "\xEF\xBB\xBF\xD1\x91\xD0\xBB\xD0\xBA\xD0\xB0\r\n\xC3\xA0 la\r\n"
            "\xE6\x97\xA5\xE6\x9C\xAC\r\n");
  FakeEntry again;
  LoadHistory(again);
  EXPECT_EQ(again.Items(), entry.Items());
}

TEST(HistoryFolderTest, AWorkingDirectoryWithCyrillicLettersHoldsTheHistory) {
  test_files::TempFolder root;
  const std::filesystem::path work = root.Path() / Utf8Path("рабочая папка");
  std::filesystem::create_directory(work);
  test_files::WorkingDirectory cwd(work);
  FakeEntry entry;
  LoadHistory(entry);
  entry.SetItems({u"ёлка", u"дом"});
  SaveHistory(entry);
  EXPECT_TRUE(std::filesystem::is_regular_file(work / "CFiles" / "history.trv"));
  FakeEntry again;
  LoadHistory(again);
  EXPECT_EQ(again.Items(), entry.Items());
}

#ifdef _WIN32
// Another program holding the file open without sharing its deletion keeps the save from
// replacing it: the save fails and the old file stays, with nothing left beside it.
TEST_F(HistoryFileTest, FailedSaveLeavesTheOldFile) {
  std::filesystem::create_directory("CFiles");
  testing::WriteFile("CFiles/history.trv", "old\r\n");
  HANDLE other = CreateFileW(HistoryPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  FakeEntry entry;
  entry.SetItems({u"new"});
  EXPECT_THROW(SaveHistory(entry), EFCreateError);
  CloseHandle(other);
  EXPECT_EQ(ReadFileBytes("CFiles/history.trv"), "old\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("CFiles"),
                          std::filesystem::directory_iterator()),
            1);  // no temporary file left behind
}
#else
TEST_F(HistoryFileTest, FailedSaveLeavesTheOldFile) {
  std::filesystem::create_directory("CFiles");
  testing::WriteFile("CFiles/history.trv", "old\r\n");
  FakeEntry entry;
  // A full device: a file size limit makes the write fail after the temporary file exists.
  struct rlimit old_limit {};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  // Only the soft limit is lowered; an unprivileged process could not raise a lowered hard limit
  // again.
  struct rlimit small = old_limit;
  small.rlim_cur = 16;
  // SIGXFSZ would end the process by default, so it is ignored before the limit comes down; the
  // write then fails with an error instead.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  // Twenty words make 3 bytes of mark and 20 times 4 bytes, 83 in all, well above the 16 allowed.
  entry.SetItems(Numbered(20));
  EXPECT_THROW(SaveHistory(entry), EFCreateError);
  // The limit holds for the whole process, so it is lifted before anything else is written. The
  // check above is an EXPECT, not an ASSERT, so that this runs after a failure too.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(ReadFileBytes("CFiles/history.trv"), "old\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("CFiles"),
                          std::filesystem::directory_iterator()),
            1);  // no temporary file left behind
}
#endif

#ifndef _WIN32
// Without write permission on the folder no temporary file can be made beside the history, yet the
// existing file is still writable and must receive the new text.
TEST_F(HistoryFileTest, AHistoryInAReadOnlyFolderIsStillSaved) {
  std::filesystem::create_directory("CFiles");
  testing::WriteFile("CFiles/history.trv", "\xC4\xCE\xCC\r\n");
  FakeEntry entry;
  LoadHistory(entry);
  AddToHistory(entry, u"КОТ");
  std::filesystem::permissions(
      "CFiles", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  {
    test_files::PermissionsBind bind;
    // Root is not bound by permission bits, so the test stops here if they have no effect.
    ASSERT_TRUE(bind.Active());
    EXPECT_NO_THROW(SaveHistory(entry));
  }
  std::filesystem::permissions("CFiles", std::filesystem::perms::owner_all);
  EXPECT_EQ(ReadFileBytes("CFiles/history.trv"), "\xEF\xBB\xBF" + Utf16ToUtf8(u"кот\r\nдом\r\n"));
}
#endif

// Leftovers go whatever their size, but only inside CFiles and only with the temporary name; other
// files there and the same kind of name in the working folder stay.
TEST_F(HistoryFileTest, LoadingRemovesTheTemporaryFilesOfInterruptedSaves) {
  std::filesystem::create_directory("CFiles");
  testing::WriteFile("CFiles/history.trv", "\xC4\xCE\xCC\r\n");
  testing::WriteFile("CFiles/history.trv.tmp482913", std::string(4096, 'x'));
  testing::WriteFile("CFiles/history.trv.tmp7", "");
  testing::WriteFile("CFiles/notes.txt", "mine");
  testing::WriteFile("history.trv.tmp5", "not in CFiles");
  FakeEntry entry;
  LoadHistory(entry);
  EXPECT_EQ(entry.Items(), Items{u"дом"});
  EXPECT_FALSE(std::filesystem::exists("CFiles/history.trv.tmp482913"));
  EXPECT_FALSE(std::filesystem::exists("CFiles/history.trv.tmp7"));
  EXPECT_EQ(ReadFileBytes("CFiles/notes.txt"), "mine");
  EXPECT_EQ(ReadFileBytes("history.trv.tmp5"), "not in CFiles");
}

TEST_F(HistoryFileTest, AFolderThatCannotBeMadeIsToldAsSuch) {
  // A plain file of that name blocks the folder, which gives EEXIST; once it is removed, the
  // missing write permission gives EACCES.
  testing::WriteFile("CFiles", "a file in the way");
  FakeEntry entry;
  EXPECT_THAT([&] { LoadHistory(entry); },
              ThrowsMessage<EInOutError>(
                  StrEq(std::string("Cannot create folder \"CFiles\". ") + std::strerror(EEXIST))));
  std::filesystem::remove("CFiles");
#ifndef _WIN32
  // A working folder that takes no new folder.
  std::filesystem::permissions(
      dir_.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  {
    test_files::PermissionsBind bind;
    ASSERT_TRUE(bind.Active());
    EXPECT_THAT([&] { LoadHistory(entry); },
                ThrowsMessage<EInOutError>(StrEq(std::string("Cannot create folder \"CFiles\". ") +
                                                 std::strerror(EACCES))));
  }
  std::filesystem::permissions(dir_.Path(), std::filesystem::perms::owner_all);
#endif
  EXPECT_FALSE(std::filesystem::exists("CFiles"));
}

}  // namespace
}  // namespace lexmira
