#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/unicode.h"
#include "support/error_matchers.h"
#include "support/fifo.h"
#include "support/temp_folder.h"

namespace lexmira {
namespace {

using testing::HasSubstr;
using testing::NamesFileWithReason;
using testing::StrEq;
using testing::ThrowsMessage;

using test_files::TempFolder;
using test_files::Utf16Be;
using test_files::Utf16Le;
using test_files::WriteFile;
using Lines = std::vector<std::u16string>;

TEST(TextFileTest, EveryMarkAndTheAnsiCodePageDecodeTheSameText) {
  const std::u16string text = u"ДОМ‰8\r\nЁЛКА‰20";
  const std::string utf8 =
      "\xD0\x94\xD0\x9E\xD0\x9C\xE2\x80\xB0"
      "8\r\n"
      "\xD0\x81\xD0\x9B\xD0\x9A\xD0\x90\xE2\x80\xB0"
      "20";
  const std::pair<const char*, std::string> rows[] = {
      {"UTF-16LE", "\xFF\xFE" + Utf16Le(text)},
      {"UTF-16BE", "\xFE\xFF" + Utf16Be(text)},
      {"UTF-8", "\xEF\xBB\xBF" + utf8},
      {"Windows-1251",
       "\xC4\xCE\xCC\x89"
       "8\r\n\xA8\xCB\xCA\xC0\x89"
       "20"},
  };
  for (const auto& [name, bytes] : rows) EXPECT_EQ(DecodeText(bytes), text) << name;
}

TEST(TextFileTest, WithoutAMarkUtf8IsReadAsAnsi) {
  // "Д" in UTF-8 is D0 94, which are "Р" and "”" in Windows-1251.
  EXPECT_EQ(DecodeText("\xD0\x94"), u"Р”");
  // A mark counts only at the very start.
  EXPECT_EQ(DecodeText("a\xFF\xFE"), u"aяю");
  EXPECT_EQ(DecodeText("\xEF\xBB"), u"п»");
  EXPECT_EQ(DecodeText(""), u"");
  EXPECT_EQ(DecodeText("\xFF\xFE"), u"");
}

TEST(TextFileTest, NulEndsTheTextInEveryEncoding) {
  using namespace std::string_literals;
  const std::pair<std::string, std::u16string> rows[] = {
      {"\xFF\xFE" + Utf16Le(u"ab"s + u'\0' + u"cd"), u"ab"},
      {"\xFE\xFF" + Utf16Be(u"ab"s + u'\0' + u"cd"), u"ab"},
      {"\xEF\xBB\xBF"
       "ab\0cd"s,
       u"ab"},
      {"ab\0cd\r\nef"s, u"ab"},
      {"\0ab"s, u""},
  };
  for (const auto& [bytes, text] : rows) EXPECT_EQ(DecodeText(bytes), text);
}

TEST(TextFileTest, LinesEndAtCrLfLoneCrAndLoneLf) {
  const std::pair<std::u16string, Lines> rows[] = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"a\r\nb", {u"a", u"b"}},
      {u"a\rb", {u"a", u"b"}},
      {u"a\nb", {u"a", u"b"}},
      {u"a\r\n", {u"a"}},
      {u"a\r", {u"a"}},
      {u"a\n", {u"a"}},
      {u"\r\n", {u""}},
      {u"\n\n", {u"", u""}},
      {u"a\n\nb", {u"a", u"", u"b"}},
      {u"a\r\n\r\nb\r\n", {u"a", u"", u"b"}},
      {u"a\n\rb", {u"a", u"", u"b"}},
      {u"a\r\r\nb", {u"a", u"", u"b"}},
      {u" a \t\r\n", {u" a \t"}},
  };
  for (const auto& [text, lines] : rows) {
    EXPECT_EQ(SplitLines(text), lines) << Utf16ToUtf8(text);
  }
}

TEST(TextFileTest, LoadLinesDecodesAndSplitsAFile) {
  TempFolder folder;
  WriteFile(folder / "list.txt", "\xFF\xFE" + Utf16Le(u"ёж\r\n\r\nдом\rкот\n"));
  EXPECT_EQ(LoadLines(folder / "list.txt"), (Lines{u"ёж", u"", u"дом", u"кот"}));
  WriteFile(folder / "empty.txt", "");
  EXPECT_EQ(LoadLines(folder / "empty.txt"), Lines{});
}

TEST(TextFileTest, ReadingAMissingFileOrAFolderFailsWithCannotOpen) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "sub");
  for (const auto& path : {folder / "absent.txt", folder / "sub"}) {
    EXPECT_THAT([&] { ReadFileBytes(path); }, ThrowsMessage<EFOpenError>(NamesFileWithReason(
                                                  "Cannot open file \"" + path.string() + "\". ")));
  }
}

TEST(TextFileTest, AFifoFailsWithCannotOpenInsteadOfWaiting) {
  TempFolder folder;
  test_files::MakeFifo(folder / "list.txt");
  test_files::ExpectNoWaitOn(folder / "list.txt", [&] {
    EXPECT_THAT(
        [&] { LoadLines(folder / "list.txt"); },
        ThrowsMessage<EFOpenError>(StrEq("Cannot open file \"" + (folder / "list.txt").string() +
                                         "\". Not a regular file")));
  });
}

TEST(TextFileTest, SaveWritesUtf8WithAMarkAndCrLfAfterEveryLine) {
  TempFolder folder;
  const auto path = folder / "out.txt";
  SaveLinesAtomically(path, {u"дом", u"", u"ёлка ‰"});
  EXPECT_EQ(test_files::ReadFile(path),
            "\xEF\xBB\xBF\xD0\xB4\xD0\xBE\xD0\xBC\r\n\r\n"
            "\xD1\x91\xD0\xBB\xD0\xBA\xD0\xB0 \xE2\x80\xB0\r\n");
  EXPECT_EQ(LoadLines(path), (Lines{u"дом", u"", u"ёлка ‰"}));

  // A shorter list replaces the whole file; an empty one leaves 0 bytes.
  SaveLinesAtomically(path, {u"x"});
  EXPECT_EQ(test_files::ReadFile(path), "\xEF\xBB\xBFx\r\n");
  SaveLinesAtomically(path, {});
  EXPECT_EQ(test_files::ReadFile(path), "");
  // Nothing but the file itself is left in the folder.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    EXPECT_EQ(entry.path(), path);
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(TextFileTest, SaveIntoAMissingFolderFailsWithCannotCreate) {
  TempFolder folder;
  const auto path = folder / "missing" / "out.txt";
  EXPECT_THAT([&] { SaveLinesAtomically(path, {u"a"}); },
              ThrowsMessage<EFCreateError>(
                  NamesFileWithReason("Cannot create file \"" + path.string() + "\". ")));
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

void ExpectOldFileKept(const TempFolder& folder, const std::filesystem::path& path) {
  EXPECT_EQ(test_files::ReadFile(path), "old\r\n");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1) << "a temporary file was left behind";
}

TEST(TextFileTest, FailedWriteKeepsTheOldFile) {
  TempFolder folder;
  const auto path = folder / "out.txt";
  WriteFile(path, "old\r\n");
  // A file size limit makes the write fail half way, as a full disk would; root is bound too.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 8;
  void (*saved_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_THAT([&] { SaveLinesAtomically(path, {u"a much longer line than the limit allows"}); },
              ThrowsMessage<EFCreateError>(HasSubstr(path.string())));
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, saved_handler);
  ExpectOldFileKept(folder, path);
}

TEST(TextFileTest, SaveIntoAReadOnlyFolderKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  TempFolder folder;
  const auto path = folder / "out.txt";
  WriteFile(path, "old\r\n");
  std::filesystem::permissions(
      folder.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_THROW(SaveLinesAtomically(path, {u"new"}), EFCreateError);
  std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
  ExpectOldFileKept(folder, path);
}

}  // namespace
}  // namespace lexmira
