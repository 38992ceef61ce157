#include "platform/mapped_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "support/fifo.h"
#include "support/temp_folder.h"

namespace lexmira {
namespace {

using test_files::TempFolder;
using test_files::Utf16Le;
using test_files::WriteFile;

class MappedFileTest : public ::testing::Test {
 protected:
  // Three pages and a bit: "ab", U+0000, then 'x' up to the end (an odd length).
  void SetUp() override {
    page_ = sysconf(_SC_PAGESIZE);
    bytes_ = Utf16Le(u"ab") + std::string(2, '\0');
    while (static_cast<std::int64_t>(bytes_.size()) < 3 * page_ + 101) bytes_ += "x";
    path_ = folder_ / "data.bin";
    WriteFile(path_, bytes_);
  }

  TempFolder folder_;
  std::filesystem::path path_;
  std::string bytes_;
  std::int64_t page_ = 0;
};

TEST_F(MappedFileTest, OpenTellsWhyItFailed) {
  MappedFile file;
  std::filesystem::create_directory(folder_ / "dir");
  WriteFile(folder_ / "empty", "");
  EXPECT_EQ(file.Open(folder_ / "absent"), MappedFile::OpenResult::kCannotOpen);
  EXPECT_EQ(file.Open(folder_ / "dir"), MappedFile::OpenResult::kCannotOpen);
  test_files::MakeFifo(folder_ / "fifo");
  test_files::ExpectNoWaitOn(folder_ / "fifo", [&] {
    EXPECT_EQ(file.Open(folder_ / "fifo"), MappedFile::OpenResult::kCannotOpen);
  });
  EXPECT_EQ(file.Open("/dev/zero"), MappedFile::OpenResult::kCannotOpen);
  EXPECT_EQ(file.Open(folder_ / "empty"), MappedFile::OpenResult::kCannotMap);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.MapView(0, 0).has_value());
  ASSERT_EQ(file.Open(path_), MappedFile::OpenResult::kOk);
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Size(), static_cast<std::int64_t>(bytes_.size()));
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.MapView(0, 0).has_value());
}

TEST_F(MappedFileTest, ViewsAtAnyOffsetHoldTheFileBytes) {
  MappedFile file;
  ASSERT_EQ(file.Open(path_), MappedFile::OpenResult::kOk);
  const std::int64_t size = file.Size();
  struct Row {
    std::int64_t offset, length, expected_size;
  };
  const Row rows[] = {
      {0, 4, 4},
      {0, 0, size},
      {page_, 0, size - page_},
      {3, 10, 10},  // not aligned: the file aligns the mapping itself
      {page_ + 1, page_, page_},
      {size - 1, 0, 1},
      {size - 1, 1, 1},
      {0, size, size},
  };
  for (const auto& row : rows) {
    auto view = file.MapView(row.offset, row.length);
    ASSERT_TRUE(view.has_value()) << row.offset << " " << row.length;
    EXPECT_EQ(view->Size(), static_cast<std::size_t>(row.expected_size));
  }
  EXPECT_EQ(file.MapView(0, 0)->CopyUtf16UntilNul(0), u"ab");
  EXPECT_EQ(file.MapView(2, 4)->CopyUtf16UntilNul(0), u"b");
  // Without a U+0000 the text runs to the view's end; an odd last byte is no code unit.
  const std::u16string xs = u"\x7878\x7878\x7878";  // pairs of 'x' bytes
  EXPECT_EQ(file.MapView(6, 7)->CopyUtf16UntilNul(0), xs);
  EXPECT_EQ(file.MapView(size - 7, 0)->CopyUtf16UntilNul(1), xs);
  EXPECT_EQ(file.MapView(4, 7)->CopyUtf16UntilNul(0), u"");
  EXPECT_EQ(file.MapView(0, 4)->CopyUtf16UntilNul(4), u"");
}

TEST_F(MappedFileTest, AMovedViewLeavesAnEmptyOneBehind) {
  MappedFile file;
  ASSERT_EQ(file.Open(path_), MappedFile::OpenResult::kOk);
  std::optional<MappedFile::View> view = file.MapView(0, 0);
  ASSERT_TRUE(view.has_value());
  MappedFile::View moved(std::move(*view));
  EXPECT_EQ(view->Size(), 0u);
  EXPECT_EQ(view->CopyUtf16UntilNul(0), u"");
  view.reset();  // unmaps nothing
  EXPECT_EQ(moved.CopyUtf16UntilNul(0), u"ab");
}

TEST_F(MappedFileTest, RangesOutsideTheFileMapNothing) {
  MappedFile file;
  ASSERT_EQ(file.Open(path_), MappedFile::OpenResult::kOk);
  const std::int64_t size = file.Size();
  const std::pair<std::int64_t, std::int64_t> rows[] = {
      {-1, 4},           {-page_, 0},   {0, -1},       {size, 0},     {size, 1},
      {size + page_, 0}, {0, size + 1}, {size - 1, 2}, {page_, size},
  };
  for (const auto& [offset, length] : rows) {
    EXPECT_FALSE(file.MapView(offset, length).has_value()) << offset << " " << length;
  }
}

TEST_F(MappedFileTest, AFileCutShortBeforeMappingMapsNothing) {
  MappedFile file;
  ASSERT_EQ(file.Open(path_), MappedFile::OpenResult::kOk);
  ASSERT_EQ(::truncate(path_.c_str(), page_), 0);
  EXPECT_FALSE(file.MapView(0, 0).has_value());  // the size at Open is gone
  EXPECT_FALSE(file.MapView(page_, 10).has_value());
  EXPECT_FALSE(file.MapView(0, page_ + 1).has_value());
  ASSERT_TRUE(file.MapView(0, page_).has_value());
  EXPECT_EQ(file.MapView(0, page_)->CopyUtf16UntilNul(0), u"ab");
}

TEST_F(MappedFileTest, AFileCutShortUnderAViewFailsTheReadInsteadOfRaisingSigbus) {
  MappedFile file;
  ASSERT_EQ(file.Open(path_), MappedFile::OpenResult::kOk);
  auto view = file.MapView(page_, 0);
  ASSERT_TRUE(view.has_value());
  ASSERT_EQ(::truncate(path_.c_str(), 0), 0);
  EXPECT_EQ(view->CopyUtf16UntilNul(0), std::nullopt);
  EXPECT_EQ(view->CopyUtf16UntilNul(page_ / 2), std::nullopt);
  // The guard is reset: reads from the file as it now is work again.
  WriteFile(path_, bytes_);
  auto fresh = file.MapView(0, 0);
  ASSERT_TRUE(fresh.has_value());
  EXPECT_EQ(fresh->CopyUtf16UntilNul(0), u"ab");
}

TEST_F(MappedFileTest, ASigbusOutsideAGuardedReadStillEndsTheProcess) {
  MappedFile file;
  ASSERT_EQ(file.Open(path_), MappedFile::OpenResult::kOk);
  ASSERT_TRUE(file.MapView(0, 4)->CopyUtf16UntilNul(0).has_value());  // the guard is installed
  EXPECT_DEATH(::raise(SIGBUS), "");
}

}  // namespace
}  // namespace lexmira
