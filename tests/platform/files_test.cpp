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
#include <unistd.h>
#endif

#ifndef _WIN32
#include "support/permissions.h"
#endif

namespace lexmira {
namespace {

using test_files::TempFolder;
using testing::StrEq;
using testing::ThrowsMessage;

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
  const ExistsRow rows[] = {
      {"file", true, false},    {"empty", true, false},       {"dir", false, true},
      {"absent", false, false}, {"file/below", false, false},
  };
  for (const auto& row : rows) ExpectExists(folder, row);
}

TEST(FilesTest, ALinkCountsAsWhatItNames) {
#ifdef _WIN32
  GTEST_SKIP() << "MinGW's std::filesystem::create_symlink is not implemented (and Windows "
                  "lets only privileged users make links)";
#endif
  TempFolder folder;
  test_files::WriteFile(folder / "file", "x");
  std::filesystem::create_directory(folder / "dir");
  std::filesystem::create_symlink(folder / "file", folder / "link-to-file");
  std::filesystem::create_symlink(folder / "dir", folder / "link-to-dir");
  std::filesystem::create_symlink(folder / "gone", folder / "dangling");
  const ExistsRow rows[] = {
      {"link-to-file", true, false},
      {"link-to-dir", false, true},
      {"dangling", false, false},
  };
  for (const auto& row : rows) ExpectExists(folder, row);
}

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
  EXPECT_THAT([&] { ForceFolder(folder / "file"); },
              ThrowsMessage<EInOutError>(testing::StartsWith("Cannot create folder \"")));
}

#ifndef _WIN32
TEST(FilesTest, ForceFolderMakesTheFolderOrTellsWhyNot) {
  TempFolder folder;
  ForceFolder(folder / "new");
  EXPECT_TRUE(DirectoryExists(folder / "new"));
  EXPECT_NO_THROW(ForceFolder(folder / "new"));
  std::filesystem::create_symlink(folder / "new", folder / "link");
  EXPECT_NO_THROW(ForceFolder(folder / "link"));
  test_files::WriteFile(folder / "file", "x");
  std::filesystem::create_directory(folder / "locked");
  std::filesystem::permissions(
      folder / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  struct Case {
    std::filesystem::path path;
    int reason;
  };
  const Case cases[] = {
      {folder / "file", EEXIST},
      {folder / "absent" / "below", ENOENT},
      {folder / "locked" / "below", EACCES},
  };
  test_files::PermissionsBind bind;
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
  EXPECT_GT(g, 0);
  EXPECT_EQ(g & (g - 1), 0) << "not a power of two";
}
#endif

}  // namespace
}  // namespace lexmira
