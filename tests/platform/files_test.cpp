#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/errors.h"
#include "support/fifo.h"
#include "support/temp_folder.h"

namespace lexmira {
namespace {

using test_files::TempFolder;

// A UNIX socket bound at the path, left there when the descriptor is closed.
void MakeSocket(const std::filesystem::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

TEST(FilesTest, OnlyARegularFileCountsAsAFile) {
  TempFolder folder;
  test_files::WriteFile(folder / "file", "x");
  test_files::WriteFile(folder / "empty", "");
  std::filesystem::create_directory(folder / "dir");
  std::filesystem::create_symlink(folder / "file", folder / "link-to-file");
  std::filesystem::create_symlink(folder / "dir", folder / "link-to-dir");
  std::filesystem::create_symlink(folder / "gone", folder / "dangling");
  test_files::MakeFifo(folder / "fifo");
  std::filesystem::create_symlink(folder / "fifo", folder / "link-to-fifo");
  std::filesystem::create_symlink("/dev/null", folder / "link-to-device");
  MakeSocket(folder / "socket");
  struct Row {
    const char* name;
    bool file;
    bool dir;
  };
  const Row rows[] = {
      {"file", true, false},
      {"empty", true, false},
      {"dir", false, true},
      {"absent", false, false},
      {"link-to-file", true, false},
      {"link-to-dir", false, true},
      {"dangling", false, false},
      {"file/below", false, false},
      {"fifo", false, false},
      {"link-to-fifo", false, false},
      {"link-to-device", false, false},
      {"socket", false, false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(FileExists(folder / row.name), row.file) << row.name;
    EXPECT_EQ(DirectoryExists(folder / row.name), row.dir) << row.name;
  }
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
    std::string bytes = "left over";
    test_files::ExpectNoWaitOn(folder / "fifo", [&] {
      EXPECT_EQ(ReadRegularFile(row.path, bytes), row.error) << row.path;
    });
    EXPECT_EQ(bytes, "") << row.path;
  }
}

TEST(FilesTest, ReadingTakesTheWholeFileOrItsFirstBytes) {
  TempFolder folder;
  std::string big(200000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
  test_files::WriteFile(folder / "big", big);
  test_files::WriteFile(folder / "empty", "");
  std::string bytes;
  EXPECT_EQ(ReadRegularFile(folder / "big", bytes), 0);
  EXPECT_EQ(bytes, big);
  EXPECT_EQ(ReadRegularFile(folder / "big", bytes, 472), 0);
  EXPECT_EQ(bytes, big.substr(0, 472));
  EXPECT_EQ(ReadRegularFile(folder / "big", bytes, 0), 0);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(ReadRegularFile(folder / "empty", bytes), 0);
  EXPECT_EQ(bytes, "");
}

TEST(FilesTest, AFileThatTellsNoSizeIsReadToItsEnd) {
  // The kernel's files report a size of 0 but have text.
  const std::filesystem::path status = "/proc/self/status";
  if (!FileExists(status)) GTEST_SKIP() << "no " << status;
  std::string bytes;
  ASSERT_EQ(ReadRegularFile(status, bytes), 0);
  EXPECT_NE(bytes.find("Name:"), std::string::npos) << bytes.substr(0, 100);
  EXPECT_EQ(bytes.back(), '\n');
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

TEST(FilesTest, GranularityIsThePageSize) {
  const std::int64_t g = AllocationGranularity();
  EXPECT_EQ(g, sysconf(_SC_PAGESIZE));
  EXPECT_GT(g, 0);
  EXPECT_EQ(g & (g - 1), 0) << "not a power of two";
}

}  // namespace
}  // namespace lexmira
