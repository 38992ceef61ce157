/*
 * Checks how LetterRanges turns a binary record of 59 pairs of 32-bit integers, 8 bytes a pair,
 * into indexed entries, and which entry a letter selects. The load tests write SampleRecord bytes
 * to a temporary folder, load them and compare the result with the same formulas in
 * ExpectSampleEntries, so the two helpers must change together. The offset test skips the disk and
 * passes its bytes straight to Decode.
 */
#include "store/letter_ranges.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/errors.h"
#include "support/error_matchers.h"
#include "support/fifo.h"
#include "support/temp_folder.h"

namespace lexmira {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

using test_files::TempFolder;
using test_files::WriteFile;

void PutInt32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

// Entry e holds first = 1000 * e - 3 and last = -e, entry 7 first = -1, entry 8 the extremes.
std::string SampleRecord(std::size_t size) {
  // Built at no less than the full 472 bytes (59 * 8) so the writes below stay in bounds; the
  // final resize then cuts a short record.
  std::string bytes(std::max<std::size_t>(size, 472), '\0');
  for (std::uint32_t e = 0; e < 59; ++e) {
    // Unsigned arithmetic wraps: entry 0 stores 0xFFFFFFFD, which reads back as -3.
    PutInt32(bytes, 8 * e, 1000 * e - 3);
    PutInt32(bytes, 8 * e + 4, -e);
  }
  PutInt32(bytes, 56, 0xFFFFFFFF);
  PutInt32(bytes, 64, 0x80000000);
  PutInt32(bytes, 68, 0x7FFFFFFF);
  for (std::size_t at = 472; at < bytes.size(); ++at) bytes[at] = '\x5A';
  bytes.resize(size);
  return bytes;
}

void ExpectSampleEntries(const LetterRanges& ranges, int entries) {
  for (int e = 0; e < entries; ++e) {
    if (e == 7) {
      EXPECT_EQ(ranges[e].first, -1);
    } else if (e == 8) {
      // Written as a subtraction because 2147483648 does not fit in a 32-bit int.
      EXPECT_EQ(ranges[e].first, -2147483647 - 1);
      EXPECT_EQ(ranges[e].last, 2147483647);
      continue;
    } else {
      EXPECT_EQ(ranges[e].first, 1000 * e - 3) << e;
    }
    EXPECT_EQ(ranges[e].last, -e) << e;
  }
}

TEST(LetterRangesTest, RecordIsReadAsLittleEndianPairs) {
  TempFolder folder;
  for (std::size_t size : {472u, 473u, 600u}) {
    WriteFile(folder / "r.dvc", SampleRecord(size));
    // A new object for each size, so values left from the previous load cannot satisfy the checks.
    LetterRanges ranges;
    ranges.Load(folder / "r.dvc");  // a longer file: only its first 472 bytes count
    ExpectSampleEntries(ranges, 59);
  }
}

TEST(LetterRangesTest, AShortRecordFailsAfterKeepingWhatWasRead) {
  TempFolder folder;
  WriteFile(folder / "r.dvc", SampleRecord(471));
  LetterRanges ranges;
  EXPECT_THAT([&] { ranges.Load(folder / "r.dvc"); },
              ThrowsMessage<EInOutError>(StrEq("Read beyond end of file")));
  // Of 471 bytes, the first 464 fill entries 0 to 57. Entry 58 then has a whole first, but its
  // last lacks the byte at 471 and stays 0 instead of taking a partial value.
  ExpectSampleEntries(ranges, 58);
  EXPECT_EQ(ranges[58].first, 1000 * 58 - 3);
  EXPECT_EQ(ranges[58].last, 0);  // its last 3 bytes were missing

  WriteFile(folder / "empty.dvc", "");
  EXPECT_THROW(LetterRanges().Load(folder / "empty.dvc"), EInOutError);
}

#ifndef _WIN32
TEST(LetterRangesTest, AFifoRaisesTheInOutErrorInsteadOfWaiting) {
  TempFolder folder;
  test_files::MakeFifo(folder / "r.dvc");
  LetterRanges ranges;
  test_files::ExpectNoWaitOn(folder / "r.dvc", [&] {
    EXPECT_THAT([&] { ranges.Load(folder / "r.dvc"); },
                ThrowsMessage<EInOutError>(StrEq("Not a regular file")));
  });
  EXPECT_EQ(ranges[0].first, 0);
}
#endif

TEST(LetterRangesTest, AMissingFileRaisesTheInOutError) {
  TempFolder folder;
  LetterRanges ranges;
  EXPECT_THROW(ranges.Load(folder / "absent.dvc"), EInOutError);
  EXPECT_EQ(ranges[0].first, 0);
}

TEST(LetterRangesTest, SampleEntriesLieAtTheirByteOffsets) {
  const std::pair<int, std::size_t> rows[] = {{1, 8}, {26, 208}, {27, 216}, {32, 256}, {58, 464}};
  for (const auto& [entry, at] : rows) {
    std::string bytes(472, '\0');
    // Four different bytes, stored as 01 02 03 04, so a wrong byte order or a shifted offset
    // changes the value.
    PutInt32(bytes, at, 0x04030201);
    PutInt32(bytes, at + 4, 0xFFFFFFFE);
    LetterRanges ranges;
    ranges.Decode(bytes);
    for (int e = 0; e < 59; ++e) {
      EXPECT_EQ(ranges[e].first, e == entry ? 0x04030201 : 0) << e;
      EXPECT_EQ(ranges[e].last, e == entry ? -2 : 0) << e;
    }
  }
}

TEST(LetterRangesTest, RangeLetterChoosesTheEntry) {
  // А to Я follow the 26 Latin capitals: Е is five after А, so 27 + 5 = 32. Ё lies outside that
  // run in Unicode and gives 0, like lower case and the neighbours @ and [.
  const std::pair<char16_t, int> rows[] = {
      {u'A', 1}, {u'Z', 26}, {u'А', 27}, {u'Е', 32}, {u'Я', 58}, {u'Ё', 0}, {u'a', 0}, {u'@', 0},
      {u'[', 0}, {u'я', 0},  {u'а', 0},  {u'Џ', 0},  {u'1', 0},  {u' ', 0}, {u'Ѐ', 0}, {u'ѐ', 0},
  };
  for (const auto& [c, entry] : rows) EXPECT_EQ(LetterEntry(c), entry) << int{c};
}

}  // namespace
}  // namespace lexmira
