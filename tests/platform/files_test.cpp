/*
 * Checks the file helpers against real files in a temporary folder: the existence tests, reading
 * into a string, names in UTF-8, making folders and the granularity for mapping. The helpers
 * report failure in different ways: the existence tests and CreateDir answer with a bool,
 * ReadRegularFile returns 0 or an error code, and ForceFolder throws EInOutError. Tests that need
 * FIFOs, sockets, device files or permission bits are built only outside Windows, and some
 * behaviour has a separate test for each platform.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "support/error_matchers.h"
#include "support/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/fifo.h"
#include "support/permissions.h"
#endif

namespace lexmira {
namespace {

using test_files::TempFolder;
using testing::StrEq;
using testing::ThrowsMessage;

#ifndef _WIN32
// A UNIX socket bound at the path, left there when the descriptor is closed.
void MakeSocket(const std::filesystem::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, because strcpy below also writes the terminating NUL into the fixed array.
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  // bind is what creates the socket's entry in the file system; nothing has to listen on it.
  EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(fd);
}
#endif

// Both answers stand in each row, so a name taken for the wrong kind fails as surely as one not
// found.
struct ExistsRow {
  const char* name;
  bool file;
  bool dir;
};

void ExpectExists(const TempFolder& folder, const ExistsRow& row) {
  EXPECT_EQ(FileExists(folder / row.name), row.file) << row.name;
  EXPECT_EQ(DirectoryExists(folder / row.name), row.dir) << row.name;
}

TEST(FilesTest, AFolderNeverCountsAsAFile) {
  TempFolder folder;
  test_files::WriteFile(folder / "file", "x");
  test_files::WriteFile(folder / "empty", "");
  std::filesystem::create_directory(folder / "dir");
  // "file/below" leads through a regular file as if it were a folder; that has to answer false
  // twice, not throw.
  const ExistsRow rows[] = {
      {"file", true, false},    {"empty", true, false},       {"dir", false, true},
      {"absent", false, false}, {"file/below", false, false},
  };
  for (const auto& row : rows) ExpectExists(folder, row);
}

TEST(FilesTest, ALinkCountsAsWhatItNames) {
#ifdef _WIN32
  // GTEST_SKIP returns from the test, so on Windows the rest is compiled but not run.
  GTEST_SKIP() << "MinGW's std::filesystem::create_symlink is not implemented (and Windows "
                  "lets only privileged users make links)";
#endif
  TempFolder folder;
  test_files::WriteFile(folder / "file", "x");
  std::filesystem::create_directory(folder / "dir");
  std::filesystem::create_symlink(folder / "file", folder / "link-to-file");
  std::filesystem::create_symlink(folder / "dir", folder / "link-to-dir");
  // The target "gone" is never made, so the link itself exists but what it names does not, and
  // both answers are false.
  std::filesystem::create_symlink(folder / "gone", folder / "dangling");
  const ExistsRow rows[] = {
      {"link-to-file", true, false},
      {"link-to-dir", false, true},
      {"dangling", false, false},
  };
  for (const auto& row : rows) ExpectExists(folder, row);
}

#ifndef _WIN32
// Only a regular file counts: a FIFO, a device or a socket could block or never end a read.
TEST(FilesTest, OnlyARegularFileCountsAsAFile) {
  TempFolder folder;
  test_files::MakeFifo(folder / "fifo");
  std::filesystem::create_symlink(folder / "fifo", folder / "link-to-fifo");
  std::filesystem::create_symlink("/dev/null", folder / "link-to-device");
  MakeSocket(folder / "socket");
  const ExistsRow rows[] = {
      {"fifo", false, false},
      {"link-to-fifo", false, false},
      {"link-to-device", false, false},
      {"socket", false, false},
  };
  for (const auto& row : rows) ExpectExists(folder, row);
}
// Reading refuses what is not a regular file without waiting on it, whether or not the
// caller tested the path first: a FIFO may take the file's place between the test and the read.
TEST(FilesTest, ReadingRefusesEverythingButARegularFileAndNeverWaits) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "dir");
  test_files::MakeFifo(folder / "fifo");
  std::filesystem::create_symlink(folder / "fifo", folder / "link-to-fifo");
  MakeSocket(folder / "socket");
  struct Row {
    std::filesystem::path path;
    // The expected return value: an errno code for a missing path or a folder,
    // kNotRegularFileError for whatever else is no regular file.
    int error;
  };
  const Row rows[] = {
      {folder / "absent", ENOENT},
      {folder / "dir", EISDIR},
      {folder / "fifo", kNotRegularFileError},
      {folder / "link-to-fifo", kNotRegularFileError},
      {folder / "socket", kNotRegularFileError},
      {"/dev/null", kNotRegularFileError},
      {"/dev/zero", kNotRegularFileError},  // read as a file, it would never end
  };
  for (const auto& row : rows) {
    // Filled beforehand, so the check after the call proves that a failed read empties the string
    // and leaves no old bytes to be taken for the file's.
    std::string bytes = "left over";
    // Opening a FIFO to read normally blocks until a writer comes, so a reader that waited would
    // hang here and not just fail a check.
    test_files::ExpectNoWaitOn(folder / "fifo", [&] {
      EXPECT_EQ(ReadRegularFile(row.path, bytes), row.error) << row.path;
    });
    EXPECT_EQ(bytes, "") << row.path;
  }
}
#endif

TEST(FilesTest, ReadingTakesTheWholeFileOrItsFirstBytes) {
  TempFolder folder;
  std::string big(200000, '\0');
  // 7 and 251 have no common factor, so the pattern repeats only every 251 bytes and a block read
  // twice or left out at a size such as 4096 would show. It also contains zero bytes, at which a
  // read must not stop.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
  test_files::WriteFile(folder / "big", big);
  test_files::WriteFile(folder / "empty", "");
  std::string bytes;
  EXPECT_EQ(ReadRegularFile(folder / "big", bytes), 0);
  EXPECT_EQ(bytes, big);
  // A limit below the file's size is no error: the result is 0 and the string holds just the first
  // 472 bytes, replacing the 200000 from before.
  EXPECT_EQ(ReadRegularFile(folder / "big", bytes, 472), 0);
  EXPECT_EQ(bytes, big.substr(0, 472));
  // A limit of 0 means no bytes, not "no limit"; leaving the argument out reads the whole file.
  EXPECT_EQ(ReadRegularFile(folder / "big", bytes, 0), 0);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(ReadRegularFile(folder / "empty", bytes), 0);
  EXPECT_EQ(bytes, "");
}

#ifndef _WIN32
// A reader that trusted the reported size would return an empty string here, so it has to read on
// until the file gives no more.
TEST(FilesTest, AFileThatTellsNoSizeIsReadToItsEnd) {
  // The kernel's files report a size of 0 but have text.
  const std::filesystem::path status = "/proc/self/status";
  if (!FileExists(status)) GTEST_SKIP() << "no " << status;
  std::string bytes;
  ASSERT_EQ(ReadRegularFile(status, bytes), 0);
  EXPECT_NE(bytes.find("Name:"), std::string::npos) << bytes.substr(0, 100);
  // Each line of this file ends in a line feed, so a last byte other than that would mean the text
  // was cut off.
  EXPECT_EQ(bytes.back(), '\n');
}
#endif

// The program's UTF-8 names reach the file system whole, letters of any script; on Windows
// through the wide-character calls.
TEST(FilesTest, Utf8NamesReachTheFileSystemWhole) {
  TempFolder folder;
  const std::string name = "ёлка и ДОМ-日本.ogl";
  const std::filesystem::path dir = folder.Path() / Utf8Path("словарь");
  ASSERT_TRUE(CreateDir(dir));
  test_files::WriteFile(dir / Utf8Path(name), "x");
  EXPECT_TRUE(FileExists(dir / Utf8Path(name)));
  EXPECT_TRUE(DirectoryExists(dir));
  std::vector<std::string> names;
  // The name is taken from the folder listing, as FileExists alone would also pass if the name
  // were garbled the same way in writing and in looking up.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(PathUtf8(entry.path().filename()));
  }
  EXPECT_EQ(names, std::vector<std::string>{name});
  EXPECT_EQ(PathUtf8(Utf8Path(name)), name);
#ifdef _WIN32
  EXPECT_EQ(Utf8Path(name).native(), L"ёлка и ДОМ-日本.ogl");
  // What Utf8Path is for: path's narrow constructor reads no UTF-8 there.
  EXPECT_NE(std::filesystem::path(name).native(), Utf8Path(name).native());
#endif
}

// False covers three cases without telling them apart: the folder is there already, its parent is
// missing, or a file holds the name. Callers that need the reason use ForceFolder.
TEST(FilesTest, CreateDirTellsWhetherItMadeTheFolder) {
  TempFolder folder;
  EXPECT_TRUE(CreateDir(folder / "new"));
  EXPECT_TRUE(DirectoryExists(folder / "new"));
  EXPECT_FALSE(CreateDir(folder / "new"));
  EXPECT_FALSE(CreateDir(folder / "no" / "parent"));
  test_files::WriteFile(folder / "file", "x");
  EXPECT_FALSE(CreateDir(folder / "file"));
}

// Where a file holds the name, or nothing can be made, the folder's own failure is told.
TEST(FilesTest, ForceFolderTellsWhenAFileHoldsTheName) {
  TempFolder folder;
  ForceFolder(folder / "new");
  EXPECT_TRUE(DirectoryExists(folder / "new"));
  EXPECT_NO_THROW(ForceFolder(folder / "new"));
  test_files::WriteFile(folder / "file", "x");
  // Only the beginning is compared, since the system's reason at the end differs between
  // platforms.
  EXPECT_THAT([&] { ForceFolder(folder / "file"); },
              ThrowsMessage<EInOutError>(testing::StartsWith("Cannot create folder \"")));
}

#ifndef _WIN32
TEST(FilesTest, ForceFolderMakesTheFolderOrTellsWhyNot) {
  TempFolder folder;
  ForceFolder(folder / "new");
  EXPECT_TRUE(DirectoryExists(folder / "new"));
  EXPECT_NO_THROW(ForceFolder(folder / "new"));
  // A link to a folder counts as the folder, so nothing has to be made and nothing is thrown.
  std::filesystem::create_symlink(folder / "new", folder / "link");
  EXPECT_NO_THROW(ForceFolder(folder / "link"));
  test_files::WriteFile(folder / "file", "x");
  std::filesystem::create_directory(folder / "locked");
  // Without the owner's write permission nothing can be made inside, which yields the EACCES case
  // below.
  std::filesystem::permissions(
      folder / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  struct Case {
    std::filesystem::path path;
    int reason;
  };
  // The ENOENT row shows that ForceFolder makes only the last folder of a path: with "absent"
  // missing, "absent/below" fails and the parent is not made.
  const Case cases[] = {
      {folder / "file", EEXIST},
      {folder / "absent" / "below", ENOENT},
      {folder / "locked" / "below", EACCES},
  };
  test_files::PermissionsBind bind;
  // Permission bits do not hold back a superuser, for whom "locked/below" would simply be made;
  // the test stops here unless they take effect.
  ASSERT_TRUE(bind.Active());
  for (const Case& c : cases) {
    EXPECT_THAT([&] { ForceFolder(c.path); },
                ThrowsMessage<EInOutError>(StrEq("Cannot create folder \"" + c.path.string() +
                                                 "\". " + std::strerror(c.reason))));
  }
}
#endif

#ifdef _WIN32
// Views start at multiples of the allocation granularity there, 64 KiB, not of the page size.
TEST(FilesTest, GranularityIsTheAllocationGranularity) {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  EXPECT_EQ(AllocationGranularity(), 65536);
  EXPECT_EQ(AllocationGranularity(), static_cast<std::int64_t>(info.dwAllocationGranularity));
  EXPECT_GT(AllocationGranularity(), static_cast<std::int64_t>(info.dwPageSize));
}
#else
TEST(FilesTest, GranularityIsThePageSize) {
  const std::int64_t g = AllocationGranularity();
  EXPECT_EQ(g, sysconf(_SC_PAGESIZE));
  // Needed beside the next check, which zero would pass too.
  EXPECT_GT(g, 0);
  // g & (g - 1) clears the lowest set bit, so it is 0 only if there was no other: 4096 & 4095 is
  // 0, but 12288 & 12287 is 8192.
  EXPECT_EQ(g & (g - 1), 0) << "not a power of two";
}
#endif

}  // namespace
}  // namespace lexmira
