#include "platform/mapped_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "support/fifo.h"
#include "support/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace lexmira {
namespace {

using test_files::TempFolder;
using test_files::Utf16Le;
using test_files::WriteFile;

class MappedFileTest : public ::testing::Test {
 protected:
  // Three units of alignment and a bit: "ab", U+0000, then 'x' up to the end (an odd length).
  void SetUp() override {
    page_ = AllocationGranularity();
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

// The scan for U+0000 goes four units at a time: every place of the zero within such a group,
// zero bytes that straddle two units (no U+0000), and texts read from an odd byte.
TEST_F(MappedFileTest, TextEndsAtTheFirstZeroUnitWhereverItFalls) {
  const std::u16string pattern = u"\x0001\x0100\x00FF\xFF00\x0001\x0100\x1234\x0100";
  for (std::size_t zero = 0; zero <= 40; ++zero) {
    std::u16string units;
    while (units.size() < 48) units += pattern;
    units[zero] = u'\0';
    const std::string bytes = "\x01" + Utf16Le(units);  // text from byte 1: aligned to nothing
    WriteFile(path_, bytes);
    MappedFile file;
    ASSERT_EQ(file.Open(path_), MappedFile::OpenResult::kOk);
    for (std::size_t begin : {std::size_t{1}, std::size_t{2}}) {
      // What the bytes from begin hold, unit by unit, up to the first zero unit.
      std::u16string expected;
      for (std::size_t at = begin; at + 1 < bytes.size(); at += 2) {
        const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
        if (unit == 0) break;
        expected += unit;
      }
      EXPECT_EQ(file.MapView(0, 0)->CopyUtf16UntilNul(begin), expected)
          << "zero at " << zero << ", from byte " << begin;
    }
  }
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

TEST_F(MappedFileTest, AFileWithCyrillicLettersInItsNameMaps) {
  const std::filesystem::path path = folder_.Path() / Utf8Path("словарь ёлка") / Utf8Path("ёж.uvs");
  WriteFile(path, bytes_);
  MappedFile file;
  ASSERT_EQ(file.Open(path), MappedFile::OpenResult::kOk);
  EXPECT_EQ(file.Size(), static_cast<std::int64_t>(bytes_.size()));
  EXPECT_EQ(file.MapView(0, 0)->CopyUtf16UntilNul(0), u"ab");
}

#ifdef _WIN32
HANDLE OpenElsewhere(const std::filesystem::path& path, DWORD access, DWORD sharing) {
  return CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The file is opened without sharing: a file another program reads or writes cannot be mapped.
// A handle that only reads its attributes, as a file manager's, is no obstacle.
TEST_F(MappedFileTest, AFileHeldOpenElsewhereIsNotOpened) {
  MappedFile file;
  for (DWORD access : {DWORD{GENERIC_READ}, DWORD{GENERIC_WRITE}}) {
    HANDLE other = OpenElsewhere(path_, access, kShareAll);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(file.Open(path_), MappedFile::OpenResult::kCannotOpen) << access;
    EXPECT_FALSE(file.IsOpen());
    CloseHandle(other);
  }
  HANDLE attributes = OpenElsewhere(path_, FILE_READ_ATTRIBUTES, kShareAll);
  ASSERT_NE(attributes, INVALID_HANDLE_VALUE);
  EXPECT_EQ(file.Open(path_), MappedFile::OpenResult::kOk);
  CloseHandle(attributes);
}

// Once mapped, the file is free again: the mapping keeps no file handle, so others open it,
// even without sharing, and what they write shows in the next view.
TEST_F(MappedFileTest, AMappedFileIsOpenToOthers) {
  MappedFile file;
  ASSERT_EQ(file.Open(path_), MappedFile::OpenResult::kOk);
  auto view = file.MapView(0, 0);
  ASSERT_TRUE(view.has_value());
  HANDLE exclusive = OpenElsewhere(path_, GENERIC_READ, 0);
  EXPECT_NE(exclusive, INVALID_HANDLE_VALUE);
  if (exclusive != INVALID_HANDLE_VALUE) CloseHandle(exclusive);

  HANDLE writer = OpenElsewhere(path_, GENERIC_WRITE, kShareAll);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(writer, "c", 1, &written, nullptr));
  CloseHandle(writer);
  EXPECT_EQ(file.MapView(0, 0)->CopyUtf16UntilNul(0), u"cb");
  EXPECT_EQ(view->CopyUtf16UntilNul(0), u"cb");  // one file, one set of pages
}

// POSIX lets a mapped file shrink under its views, which then fault; Windows refuses to cut the
// file short while a mapping of it exists, with a view or without.
TEST_F(MappedFileTest, TheFileCannotBeCutShortWhileMapped) {
  MappedFile file;
  ASSERT_EQ(file.Open(path_), MappedFile::OpenResult::kOk);
  HANDLE writer = OpenElsewhere(path_, GENERIC_WRITE, kShareAll);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  LARGE_INTEGER at{};
  at.QuadPart = page_;
  ASSERT_TRUE(SetFilePointerEx(writer, at, nullptr, FILE_BEGIN));
  {
    auto view = file.MapView(page_, 0);
    ASSERT_TRUE(view.has_value());
    EXPECT_FALSE(SetEndOfFile(writer));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_USER_MAPPED_FILE));
    EXPECT_EQ(view->Size(), bytes_.size() - page_);
  }
  EXPECT_FALSE(SetEndOfFile(writer));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_USER_MAPPED_FILE));
  EXPECT_EQ(file.MapView(0, 0)->Size(), bytes_.size());
  EXPECT_EQ(std::filesystem::file_size(path_), bytes_.size());

  file.Close();
  EXPECT_TRUE(SetEndOfFile(writer));
  CloseHandle(writer);
  EXPECT_EQ(std::filesystem::file_size(path_), static_cast<std::uintmax_t>(page_));
}
#endif

#ifndef _WIN32
// POSIX lets a mapped file shrink; Windows refuses (TheFileCannotBeCutShortWhileMapped).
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
#endif

}  // namespace
}  // namespace lexmira
