/*
 * Checks how the bytes of text files become lines of UTF-16 text and back. The first tests feed
 * byte strings to DecodeText, compare ReadTextFile with it, then cover SplitLines and LoadLines,
 * which joins reading, decoding and splitting. The save tests write through SaveLines and read the
 * raw bytes back, so the mark, line ends, permission bits and links are checked on disk, and a
 * failed save must leave the old file as it was. Tests that narrow permissions, limits or signal
 * handling put them back before they inspect the result.
 */
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/unicode.h"
#include "support/error_matchers.h"
#include "support/fifo.h"
#include "support/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef _WIN32
#include "support/permissions.h"
#endif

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
  // Ё and ‰ lie outside the unbroken runs of Cyrillic letters, in Unicode (U+0401 against U+0410
  // to U+044F) as in Windows-1251 (A8 against C0 to FF), so a decoder that merely adds a constant
  // to each byte fails here.
  const std::u16string text = u"ДОМ‰8\r\nЁЛКА‰20";
  // The literal is cut after \xB0 because a hex escape takes in every hex digit that follows:
  // "\xB08" would be one escape, too large for a char.
  const std::string utf8 =
      "\xD0\x94\xD0\x9E\xD0\x9C\xE2\x80\xB0"
      "8\r\n"
      "\xD0\x81\xD0\x9B\xD0\x9A\xD0\x90\xE2\x80\xB0"
      "20";
  // The fourth row carries no mark; that absence alone selects the ANSI code page.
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
  // Two of the three bytes of the UTF-8 mark are no mark, so they come out as two ANSI letters.
  EXPECT_EQ(DecodeText("\xEF\xBB"), u"п»");
  EXPECT_EQ(DecodeText(""), u"");
  // A mark with nothing behind it is dropped and leaves empty text.
  EXPECT_EQ(DecodeText("\xFF\xFE"), u"");
}

TEST(TextFileTest, NulEndsTheTextInEveryEncoding) {
  using namespace std::string_literals;
  // The s suffix keeps the length of each literal. Built from a plain pointer, the string would
  // end at the first zero byte and the part that has to be cut off would never reach DecodeText.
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

TEST(TextFileTest, ReadTextFileDecodesAsDecodeTextUpToTheFirstNul) {
  using namespace std::string_literals;
  // Includes the short cases: no bytes at all, half a mark, a mark alone and, for both byte
  // orders, a last byte that forms no whole code unit.
  const std::string rows[] = {
      "",
      "\xFF",
      "\xFF\xFE",
      "\xFF\xFE" + Utf16Le(u"ДОМ‰8\r\nЁЛКА‰20"),
      "\xFF\xFE" + Utf16Le(u"ab") + "c",  // an odd last byte is dropped
      "\xFE\xFF" + Utf16Be(u"ДОМ‰8\r\nЁЛКА‰20"),
      "\xFE\xFF" + Utf16Be(u"ab") + "c",
      "\xFF\xFE" + Utf16Le(u"ab"s + u'\0' + u"cd"),
      "\xEF\xBB\xBF\xD0\x94\xD0\x9E\xD0\x9C",
      "\xC4\xCE\xCC\x89"
      "8",
      "ab\0cd"s,
  };
  TempFolder folder;
  for (const std::string& bytes : rows) {
    WriteFile(folder / "text", bytes);
    const std::u16string text = ReadTextFile(folder / "text");
    // DecodeText stops at U+0000 while ReadTextFile may return what follows it, so only the part
    // before the first U+0000 is compared. Without one, find returns npos and substr takes the
    // whole text.
    EXPECT_EQ(text.substr(0, text.find(u'\0')), DecodeText(bytes)) << bytes.size() << " bytes";
  }
  EXPECT_THAT([&] { ReadTextFile(folder / "absent"); },
              ThrowsMessage<EFOpenError>(NamesFileWithReason(
                  "Cannot open file \"" + (folder / "absent").string() + "\". ")));
}

TEST(TextFileTest, LinesEndAtCrLfLoneCrAndLoneLf) {
  // A line end closes a line and does not separate two: "a\n" is one line, "\n\n" is two empty
  // ones and empty text has none. CR followed by LF counts once, but LF followed by CR counts
  // twice, so "a\n\rb" has an empty line in the middle, and in "a\r\r\nb" the second CR pairs with
  // the LF.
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
  // CR LF, a lone CR and a lone LF are mixed in one file; the LF at the very end adds no fifth
  // line.
  EXPECT_EQ(LoadLines(folder / "list.txt"), (Lines{u"ёж", u"", u"дом", u"кот"}));
  WriteFile(folder / "empty.txt", "");
  EXPECT_EQ(LoadLines(folder / "empty.txt"), Lines{});
}

TEST(TextFileTest, ReadingAMissingFileOrAFolderFailsWithCannotOpen) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "sub");
  // On POSIX a plain open of a folder for reading succeeds, so the folder has to be turned down by
  // more than the open itself and still give the same message as the absent file.
  for (const auto& path : {folder / "absent.txt", folder / "sub"}) {
    EXPECT_THAT([&] { ReadFileBytes(path); }, ThrowsMessage<EFOpenError>(NamesFileWithReason(
                                                  "Cannot open file \"" + path.string() + "\". ")));
  }
}

#ifndef _WIN32
TEST(TextFileTest, AFifoFailsWithCannotOpenInsteadOfWaiting) {
  TempFolder folder;
  test_files::MakeFifo(folder / "list.txt");
  // Opening a FIFO for reading normally blocks until some process opens it for writing, and here
  // none does.
  test_files::ExpectNoWaitOn(folder / "list.txt", [&] {
    EXPECT_THAT(
        [&] { LoadLines(folder / "list.txt"); },
        ThrowsMessage<EFOpenError>(StrEq("Cannot open file \"" + (folder / "list.txt").string() +
                                         "\". Not a regular file")));
  });
}
#endif

TEST(TextFileTest, SaveWritesUtf8WithAMarkAndCrLfAfterEveryLine) {
  TempFolder folder;
  const auto path = folder / "out.txt";
  SaveLines(path, {u"дом", u"", u"ёлка ‰"});
  EXPECT_EQ(test_files::ReadFile(path),
            "\xEF\xBB\xBF\xD0\xB4\xD0\xBE\xD0\xBC\r\n\r\n"
            "\xD1\x91\xD0\xBB\xD0\xBA\xD0\xB0 \xE2\x80\xB0\r\n");
  // Loading the saved file gives back the same list, the empty line included, since each line was
  // closed by its own CR LF.
  EXPECT_EQ(LoadLines(path), (Lines{u"дом", u"", u"ёлка ‰"}));

  // A shorter list replaces the whole file; an empty one leaves 0 bytes.
  SaveLines(path, {u"x"});
  EXPECT_EQ(test_files::ReadFile(path), "\xEF\xBB\xBFx\r\n");
  SaveLines(path, {});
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
  EXPECT_THAT([&] { SaveLines(path, {u"a"}); },
              ThrowsMessage<EFCreateError>(
                  NamesFileWithReason("Cannot create file \"" + path.string() + "\". ")));
  // The failed save must not create the folder on the way.
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

// Shared check after a failed save: the old 5 bytes are intact and the folder has a single entry.
// Callers write "old\r\n" as the only file of the folder, and must first give back any permission
// they took from the folder.
[[maybe_unused]] void ExpectOldFileKept(const TempFolder& folder,
                                        const std::filesystem::path& path) {
  EXPECT_EQ(test_files::ReadFile(path), "old\r\n");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1) << "a temporary file was left behind";
}

TEST(TextFileTest, CyrillicNamesSaveAndLoad) {
  TempFolder folder;
  const auto path = folder.Path() / Utf8Path("история ёлки") / Utf8Path("список.trv");
  std::filesystem::create_directory(path.parent_path());
  SaveLines(path, {u"дом", u"ёж"});
  EXPECT_EQ(LoadLines(path), (Lines{u"дом", u"ёж"}));
  // The message has to carry the Cyrillic folder name readably, not only the fixed wording round
  // it.
  EXPECT_THAT([&] { ReadFileBytes(path.parent_path() / Utf8Path("нет.trv")); },
              ThrowsMessage<EFOpenError>(HasSubstr("история ёлки")));
}

#ifdef _WIN32
// The replace takes the old file's name away, which Windows refuses while another program holds
// the file open without sharing its deletion: the save fails with the system's reason and the
// old file stays, nothing else left beside it.
TEST(TextFileTest, SaveOverAFileHeldOpenElsewhereKeepsTheOldFile) {
  TempFolder folder;
  const auto path = folder / "out.txt";
  WriteFile(path, "old\r\n");
  HANDLE other = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  // The system's own text for the reason, not a bare code, and no line break after it.
  EXPECT_THAT(
      [&] { SaveLines(path, {u"new"}); },
      ThrowsMessage<EFCreateError>(::testing::AllOf(
          NamesFileWithReason("Cannot create file \"" + PathUtf8(path) + "\". "),
          ::testing::Not(HasSubstr("System error")), ::testing::Not(::testing::EndsWith("\n")))));
  CloseHandle(other);
  ExpectOldFileKept(folder, path);
  // The same save succeeds once the handle is closed, which shows that the handle alone stood in
  // its way.
  SaveLines(path, {u"new"});
  EXPECT_EQ(test_files::ReadFile(path), "\xEF\xBB\xBFnew\r\n");
}
#endif

#ifndef _WIN32
TEST(TextFileTest, FailedWriteKeepsTheOldFile) {
  TempFolder folder;
  const auto path = folder / "out.txt";
  WriteFile(path, "old\r\n");
  // A file size limit makes the write fail half way, as a full disk would; root is bound too.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Only the soft limit is lowered. The hard limit in the copy stays as it was, so an ordinary
  // user may raise the soft one again afterwards.
  struct rlimit small = saved;
  // The new text takes 45 bytes, 3 for the mark, 40 for the line and 2 for CR LF, so the write
  // passes the limit of 8 part of the way through.
  small.rlim_cur = 8;
  // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that SaveLines
  // can report.
  void (*saved_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_THAT([&] { SaveLines(path, {u"a much longer line than the limit allows"}); },
              ThrowsMessage<EFCreateError>(HasSubstr(path.string())));
  // The limit binds the whole process, so it is lifted right after the save, and before the signal
  // gets its old handler back: in the other order a large write in between could end the test
  // program.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, saved_handler);
  ExpectOldFileKept(folder, path);
}

// Permission bits of the entry itself; a symbolic link is not followed.
std::filesystem::perms Mode(const std::filesystem::path& path) {
  return std::filesystem::symlink_status(path).permissions() & std::filesystem::perms::mask;
}

// Without the write bit no name can be added to the folder or taken out of it, but the files
// inside can still be opened. That rules out a temporary file beside the target and leaves
// rewriting the target itself.
constexpr auto kReadAndSearch =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec;

TEST(TextFileTest, SaveIntoAReadOnlyFolderRewritesTheWritableFileItself) {
  struct Case {
    const char* name;
    std::string old_text;
  };
  // Shorter and longer than the new text: what is left of the old one is cut off.
  const Case cases[] = {{"shrinks", "an older and longer text\r\n"}, {"grows", "x\r\n"}};
  for (const Case& c : cases) {
    TempFolder folder;
    const auto path = folder / "out.txt";
    WriteFile(path, c.old_text);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    std::filesystem::permissions(folder.Path(), kReadAndSearch);
    {
      // Permission bits normally do not hold root back, so the save is tried only while bind
      // reports that it is active.
      test_files::PermissionsBind bind;
      ASSERT_TRUE(bind.Active());
      EXPECT_NO_THROW(SaveLines(path, {u"новое", u"ещё"})) << c.name;
    }
    // The folder becomes writable again so that its contents can be deleted after the test.
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(test_files::ReadFile(path), "\xEF\xBB\xBF" + Utf16ToUtf8(u"новое\r\nещё\r\n"))
        << c.name;
    // The group's read bit shows that the file kept its own mode and did not get a default one.
    EXPECT_EQ(Mode(path), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                              std::filesystem::perms::group_read)
        << c.name;
  }
}

// Neither way is open here: the folder takes no new file and the old one may not be written. The
// error names the path and gives the system's text for EACCES.
TEST(TextFileTest, SaveIntoAReadOnlyFolderOfAReadOnlyFileFailsAndKeepsIt) {
  TempFolder folder;
  const auto path = folder / "out.txt";
  WriteFile(path, "old\r\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  std::filesystem::permissions(folder.Path(), kReadAndSearch);
  {
    test_files::PermissionsBind bind;
    ASSERT_TRUE(bind.Active());
    EXPECT_THAT([&] { SaveLines(path, {u"new"}); },
                ThrowsMessage<EFCreateError>(StrEq("Cannot create file \"" + path.string() +
                                                   "\". " + std::strerror(EACCES))));
  }
  std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
  ExpectOldFileKept(folder, path);
}

// Joins the two earlier obstacles: the folder forces a rewrite in place and the limit breaks that
// rewrite. The 5 old bytes fit under the limit of 8, the 45 new ones do not, and the old text must
// still be there at the end although no second file could hold it.
TEST(TextFileTest, RewriteInPlaceOnAFullDeviceKeepsTheOldText) {
  TempFolder folder;
  const auto path = folder / "out.txt";
  WriteFile(path, "old\r\n");
  std::filesystem::permissions(folder.Path(), kReadAndSearch);
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 8;
  void (*saved_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  {
    test_files::PermissionsBind bind;
    ASSERT_TRUE(bind.Active());
    // Set last, so that the limit covers only the save.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(SaveLines(path, {u"a much longer line than the limit allows"}), EFCreateError);
    setrlimit(RLIMIT_FSIZE, &saved);
  }
  signal(SIGXFSZ, saved_handler);
  std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
  ExpectOldFileKept(folder, path);
}

TEST(TextFileTest, SaveKeepsThePermissionBitsOfTheOldFile) {
  TempFolder folder;
  const auto path = folder / "out.txt";
  WriteFile(path, "old\r\n");
  // Mode 0604 is not what a common umask gives a new file, so finding it after the save means that
  // the bits were carried over from the old file.
  const auto mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                    std::filesystem::perms::others_read;
  std::filesystem::permissions(path, mode);
  SaveLines(path, {u"new"});
  EXPECT_EQ(test_files::ReadFile(path), "\xEF\xBB\xBFnew\r\n");
  EXPECT_EQ(Mode(path), mode);
}

TEST(TextFileTest, SaveWritesThroughSymbolicLinksAndKeepsThem) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "kept");
  std::filesystem::create_directories(folder / "CFiles");
  WriteFile(folder / "kept" / "real.trv", "old\r\n");
  // A relative link to a relative link, as a user might set them up.
  std::filesystem::create_symlink("../kept/real.trv", folder / "kept" / "via.trv");
  std::filesystem::create_symlink("../kept/via.trv", folder / "CFiles" / "history.trv");
  SaveLines(folder / "CFiles" / "history.trv", {u"дом"});
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "CFiles" / "history.trv"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "kept" / "via.trv"));
  EXPECT_EQ(test_files::ReadFile(folder / "kept" / "real.trv"),
            "\xEF\xBB\xBF" + Utf16ToUtf8(u"дом\r\n"));
  // A link whose target is missing gets its target.
  std::filesystem::create_symlink("../kept/new.trv", folder / "CFiles" / "dangling.trv");
  SaveLines(folder / "CFiles" / "dangling.trv", {u"кот"});
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "CFiles" / "dangling.trv"));
  EXPECT_EQ(test_files::ReadFile(folder / "kept" / "new.trv"),
            "\xEF\xBB\xBF" + Utf16ToUtf8(u"кот\r\n"));
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder / "kept")) {
    ++entries;
  }
  // The three are real.trv, via.trv and new.trv, the last one created through the dangling link.
  EXPECT_EQ(entries, 3) << "a temporary file was left behind";
}

TEST(TextFileTest, SaveNeverReplacesAPipeThatALinkLeadsTo) {
  TempFolder folder;
  ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink(folder / "pipe", folder / "out.txt");
  // No reader: the save fails at once instead of waiting for one.
  EXPECT_THROW(SaveLines(folder / "out.txt", {u"a"}), EFCreateError);
  // status follows links and is asked about the pipe directly, so this fails if the save put a
  // regular file in its place.
  EXPECT_EQ(std::filesystem::status(folder / "pipe").type(), std::filesystem::file_type::fifo);
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "out.txt"));
}

// A pipe at the path itself holds no history: the save replaces it with the file.
TEST(TextFileTest, SaveReplacesAPipeThatStandsAtThePath) {
  TempFolder folder;
  ASSERT_EQ(mkfifo((folder / "out.txt").c_str(), 0600), 0);
  SaveLines(folder / "out.txt", {u"a"});
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "out.txt"));
  EXPECT_EQ(test_files::ReadFile(folder / "out.txt"),
            "\xEF\xBB\xBF"
            "a\r\n");
}
#endif

TEST(TextFileTest, StaleTemporaryFilesOfTheFileAreRemovedAndNothingElse) {
  TempFolder folder;
  const auto path = folder / "history.trv";
  WriteFile(path, "keep\r\n");
  // A name is removed when the file's own name is followed by ".tmp" and one to six digits; both
  // ends of that range are here. Each kept name breaks the pattern in one way: no digit, a seventh
  // digit, a letter, sign or space among them, another ending, or another file's name in front.
  const char* removed[] = {"history.trv.tmp0", "history.trv.tmp7", "history.trv.tmp123456"};
  const char* kept[] = {"history.trv.tmp",     "history.trv.tmp1234567", "history.trv.tmpx1",
                        "history.trv.tmp12a",  "history.trv.tmp-1",      "other.trv.tmp123",
                        "xhistory.trv.tmp123", "history.trv.bak",        "history.trv.tmp 1"};
  for (const char* name : removed) WriteFile(folder / name, "stale");
  for (const char* name : kept) WriteFile(folder / name, "other");
  // Only regular files: a folder or a link of that name is not a save's.
  std::filesystem::create_directory(folder / "history.trv.tmp55");
#ifndef _WIN32
  // The target is itself one of the kept files, so a removal that followed the link would show up
  // in the check of that file.
  std::filesystem::create_symlink(folder / "other.trv.tmp123", folder / "history.trv.tmp66");
  // A save still running holds its temporary file locked.
  WriteFile(folder / "history.trv.tmp77", "in use");
  // A flock lock belongs to the open file description. A second open of the same file conflicts
  // with it even inside one process, so this descriptor can play the part of another running save.
  const int held = ::open((folder / "history.trv.tmp77").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
#endif

  RemoveStaleTemporaryFiles(path);
  for (const char* name : removed) EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
  for (const char* name : kept) EXPECT_EQ(test_files::ReadFile(folder / name), "other") << name;
  EXPECT_TRUE(std::filesystem::is_directory(folder / "history.trv.tmp55"));
#ifndef _WIN32
  ::close(held);
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "history.trv.tmp66"));
  EXPECT_EQ(test_files::ReadFile(folder / "history.trv.tmp77"), "in use");
#endif
  EXPECT_EQ(test_files::ReadFile(path), "keep\r\n");
  // A missing folder is nothing to clean.
  EXPECT_NO_THROW(RemoveStaleTemporaryFiles(folder / "absent" / "history.trv"));
}

}  // namespace
}  // namespace lexmira
