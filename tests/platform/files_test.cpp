#include "platform/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/errors.h"
#include "support/error_matchers.h"
#include "support/permissions.h"
#include "support/temp_folder.h"

namespace lexmira {
namespace {

using test_files::TempFolder;
using testing::StrEq;
using testing::ThrowsMessage;

TEST(FilesTest, AFolderNeverCountsAsAFile) {
  TempFolder folder;
  test_files::WriteFile(folder / "file", "x");
  test_files::WriteFile(folder / "empty", "");
  std::filesystem::create_directory(folder / "dir");
  std::filesystem::create_symlink(folder / "file", folder / "link-to-file");
  std::filesystem::create_symlink(folder / "dir", folder / "link-to-dir");
  std::filesystem::create_symlink(folder / "gone", folder / "dangling");
  struct Row {
    const char* name;
    bool file;
    bool dir;
  };
  const Row rows[] = {
      {"file", true, false},      {"empty", true, false},        {"dir", false, true},
      {"absent", false, false},   {"link-to-file", true, false}, {"link-to-dir", false, true},
      {"dangling", false, false}, {"file/below", false, false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(FileExists(folder / row.name), row.file) << row.name;
    EXPECT_EQ(DirectoryExists(folder / row.name), row.dir) << row.name;
  }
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

TEST(FilesTest, GranularityIsThePageSize) {
  const std::int64_t g = AllocationGranularity();
  EXPECT_EQ(g, sysconf(_SC_PAGESIZE));
  EXPECT_GT(g, 0);
  EXPECT_EQ(g & (g - 1), 0) << "not a power of two";
}

}  // namespace
}  // namespace lexmira
