/*
 * Checks how an article is found and copied out of a large file through a mapped view. Index
 * values are byte offsets of the U+0000 that ends each article, so article i lies between the
 * values of positions i - 1 and i. The tests first check the view arithmetic alone, then run it on
 * real files: generated patterns show exactly where a text begins and ends, and leaving out an
 * article's U+0000 makes the text run on and reveal the end of the view. The rest covers damaged
 * index values, failed opens, closing, and files that change while they are open.
 */
#include "store/article_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "store/dic_index.h"
#include "support/error_matchers.h"
#include "support/fifo.h"
#include "support/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace lexmira {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

using test_files::TempFolder;
using test_files::Utf16Le;
using test_files::WriteFile;

// The G of the worked examples, 64 KiB. View offsets are multiples of G.
constexpr std::int64_t kG = 65536;
// The text of a failed fetch, whether the store is not open, the start lies outside the view or
// the file has become too short.
constexpr char kViewFailed[] = "ошибка отображения данных";

// Input and expected result of one plan: p is the value before the article, l the distance to the
// article's own value, and skip leads from the start of the view to p. An expected length of 0
// stands for a view that runs to the end of the file.
struct PlanRow {
  const char* name;
  std::int64_t p;
  std::int32_t l;
  std::int64_t store_size;
  std::int64_t offset, length, skip;
};

// The rows fit this rule: offset is p cut down to a multiple of G, length is (l / G + 2) * G, and
// skip is p - offset. For p = 200000 and l = 300 that gives 3 * 65536 = 196608, 2 * 65536 = 131072
// and 3392. When p + length + 1000 is greater than the file size, length becomes 0; equality still
// keeps it. Division rounds towards zero, so a negative l counts as less than one G and p = -100
// keeps offset 0 with skip -100.
TEST(ArticleStoreTest, PlanFollowsTheViewArithmetic) {
  const PlanRow rows[] = {
      {"i = 0", 0, 1234, 5000000, 0, 131072, 0},
      {"i = 1000", 200000, 300, 5000000, 196608, 131072, 3392},
      {"long article", 200000, 150000, 5000000, 196608, 262144, 3392},
      {"near the end", 4990000, 300, 5000000, 4980736, 0, 9264},
      {"P = G", kG, 300, 5000000, kG, 131072, 0},
      {"P just below G", kG - 1, 300, 5000000, 0, 131072, kG - 1},
      {"L = G", 1000, kG, 5000000, 0, 3 * kG, 1000},
      {"L just below G", 1000, kG - 1, 5000000, 0, 2 * kG, 1000},
      {"L = 2G", 1000, 2 * kG, 5000000, 0, 4 * kG, 1000},
      {"negative L", 200000, -100, 5000000, 196608, 131072, 3392},
      {"P + Length + 1000 = size", 4867928, 300, 5000000, 4849664, 131072, 18264},
      {"P + Length + 1000 = size + 1", 4867929, 300, 5000000, 4849664, 0, 18265},
      {"file shorter than G", 10, 20, 50, 0, 0, 10},
      {"negative P", -100, 20, 5000000, 0, 131072, -100},
  };
  for (const auto& row : rows) {
    ArticleView v = PlanArticleView(row.p, row.l, kG, row.store_size);
    EXPECT_EQ(v.offset, row.offset) << row.name;
    EXPECT_EQ(v.length, row.length) << row.name;
    EXPECT_EQ(v.skip, row.skip) << row.name;
  }
}

// The file's code units from byte begin to byte end (a trailing odd byte is no unit).
std::u16string UnitsBetween(const std::string& bytes, std::int64_t begin, std::int64_t end) {
  std::u16string text;
  // The test on at + 1 leaves out a last byte that has no partner.
  for (std::int64_t at = begin; at + 1 < end; at += 2) {
    // Without the casts to unsigned char a byte such as E0 would be negative where char is signed,
    // and its sign bits would overwrite the high byte of the unit.
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                  static_cast<unsigned char>(bytes[at + 1]) << 8);
  }
  return text;
}

// An article file of size bytes: the lead-in FF FE, then bytes that are never zero (so that no
// U+0000 turns up, even read at an odd offset), and U+0000 at the given offsets.
std::string PatternFile(std::int64_t size, const std::vector<std::int64_t>& nuls) {
  std::string bytes(static_cast<std::size_t>(size), '\0');
  for (std::int64_t b = 0; b < size; ++b) {
    // Units run from U+0410 to U+04EF and start again after 224 of them, that is 448 bytes, so a
    // text that starts or stops a little off its place does not compare equal.
    bytes[b] = static_cast<char>(b % 2 == 0 ? 0x10 + (b / 2) % 0xE0 : 0x04);
  }
  if (size >= 2) bytes[0] = '\xFF', bytes[1] = '\xFE';
  // Clears two bytes for each U+0000, so an offset must be at most size - 2.
  for (std::int64_t at : nuls) bytes[at] = bytes[at + 1] = '\0';
  return bytes;
}

// Index text whose line i - 1 holds prev and line i holds cur; earlier lines are never read.
std::u16string IndexAround(std::int32_t i, const std::u16string& prev, const std::u16string& cur) {
  std::u16string text;
  // Writes i - 1 lines for positions 0 to i - 2. For i = 1000 that is 999 lines, after which prev
  // lands on position 999 and cur on 1000. For i = 0 there is no line before and prev is unused.
  for (std::int32_t k = 0; k + 1 < i; ++k) text += u"СЛОВО‰2\r\n";
  if (i > 0) text += u"ПРЕЖНЕЕ‰" + prev + u"\r\n";
  return text + u"ИСКОМОЕ‰" + cur + u"\r\nСЛЕДУЮЩЕЕ‰0\r\n";
}

// Bundles a folder, an index and a store that reads through that index. The order of the members
// matters: the store is built from index_, so index_ must exist first, and on destruction the
// store goes before the index and the folder, so the file is no longer in use by the store when
// the folder goes.
class StoreFixture {
 public:
  StoreFixture() : store_(index_) {}

  // The index is filled only after the store was built from it, so the store has to look values up
  // in the index itself at each fetch. The granularity is set before the file is opened.
  void Open(const std::string& bytes, std::u16string_view index_text, std::int64_t g) {
    WriteFile(Path(), bytes);
    index_.LoadText(index_text);
    store_.SetGranularity(g);
    store_.OpenStore(Path());
  }
  std::filesystem::path Path() const { return folder_ / "articles.uvs"; }
  ArticleStore& Store() { return store_; }

 private:
  TempFolder folder_;
  DicIndex index_;
  ArticleStore store_;
};

// One fetch from a pattern file. If nuls lacks the offset given by cur, the expected end is that
// of the view or the file instead of the article's.
struct FetchRow {
  const char* name;
  std::int64_t g;
  std::int64_t size;
  std::vector<std::int64_t> nuls;
  std::int32_t i;
  std::u16string prev, cur;  // the values of positions i - 1 and i
  std::int64_t begin, end;   // the text is the file's bytes begin to end; begin < 0: view error
};

// Builds the file and the index for one row, fetches article i and compares it with the same bytes
// decoded by UnitsBetween, which uses no view at all.
void ExpectFetch(const FetchRow& row) {
  SCOPED_TRACE(row.name);
  const std::string bytes = PatternFile(row.size, row.nuls);
  StoreFixture fixture;
  fixture.Open(bytes, IndexAround(row.i, row.prev, row.cur), row.g);
  if (row.begin < 0) {
    EXPECT_THAT([&] { fixture.Store().GetArticle(row.i); },
                ThrowsMessage<Exception>(StrEq(kViewFailed)));
    return;
  }
  const std::u16string text = fixture.Store().GetArticle(row.i);
  const std::u16string expected = UnitsBetween(bytes, row.begin, row.end);
  EXPECT_EQ(text.size(), expected.size());
  // Compared as a bool, because a failing EXPECT_EQ would print both texts, which can run to more
  // than a hundred thousand units.
  EXPECT_TRUE(text == expected);
}

// G of the worked examples. On Windows it is the system's own, so the examples run with the views
// the system maps at those very offsets; elsewhere it is given.
std::int64_t ExampleGranularity() {
#ifdef _WIN32
  EXPECT_EQ(AllocationGranularity(), kG);
  return AllocationGranularity();
#else
  return kG;
#endif
}

// The worked examples, read from a real file. Without the article's U+0000 the text runs to
// the view's end, which shows where each view ends.
TEST(ArticleStoreTest, WorkedExamplesOnAFileOfFiveMillionBytes) {
  const std::int64_t g = ExampleGranularity();
  constexpr std::int64_t kSize = 5000000;
  // The first four rows end at the article's own U+0000; the last four repeat them without it. For
  // i = 1000, P is 200000 and L is 300: the view starts at 196608, is 131072 long and ends at
  // 327680. The long article has L = 150000, which holds two whole G, so its view is four G long
  // and ends at 458752. Near the end the view runs to the last byte of the file.
  const FetchRow rows[] = {
      {.name = "i = 0",
       .g = g,
       .size = kSize,
       .nuls = {1234},
       .i = 0,
       .prev = u"",
       .cur = u"1234",
       .begin = 2,
       .end = 1234},
      {.name = "i = 1000",
       .g = g,
       .size = kSize,
       .nuls = {200000, 200300},
       .i = 1000,
       .prev = u"200000",
       .cur = u"200300",
       .begin = 200002,
       .end = 200300},
      {.name = "long article",
       .g = g,
       .size = kSize,
       .nuls = {200000, 350000},
       .i = 1000,
       .prev = u"200000",
       .cur = u"350000",
       .begin = 200002,
       .end = 350000},
      {.name = "near the end",
       .g = g,
       .size = kSize,
       .nuls = {4990000, 4990300},
       .i = 1000,
       .prev = u"4990000",
       .cur = u"4990300",
       .begin = 4990002,
       .end = 4990300},
      {.name = "i = 0, view end",
       .g = g,
       .size = kSize,
       .nuls = {},
       .i = 0,
       .prev = u"",
       .cur = u"1234",
       .begin = 2,
       .end = 131072},
      {.name = "i = 1000, view end",
       .g = g,
       .size = kSize,
       .nuls = {200000},
       .i = 1000,
       .prev = u"200000",
       .cur = u"200300",
       .begin = 200002,
       .end = 327680},
      {.name = "long article, view end",
       .g = g,
       .size = kSize,
       .nuls = {200000},
       .i = 1000,
       .prev = u"200000",
       .cur = u"350000",
       .begin = 200002,
       .end = 458752},
      {.name = "near the end, view end",
       .g = g,
       .size = kSize,
       .nuls = {4990000},
       .i = 1000,
       .prev = u"4990000",
       .cur = u"4990300",
       .begin = 4990002,
       .end = kSize},
  };
  for (const auto& row : rows) ExpectFetch(row);
}

TEST(ArticleStoreTest, WorkedExamplesShareOneFile) {
  std::u16string index;
  for (int k = 0; k <= 2000; ++k) {
    // Only the positions fetched below, and the ones just before them, need true offsets. The
    // others get 2 and are never asked for.
    const char* value = k == 0      ? "1234"
                        : k == 999  ? "200000"
                        : k == 1000 ? "200300"
                        : k == 1999 ? "4990000"
                        : k == 2000 ? "4990300"
                                    : "2";
    index += u"СЛОВО‰" + std::u16string(value, value + std::strlen(value)) + u"\r\n";
  }
  StoreFixture fixture;
  fixture.Open(PatternFile(5000000, {1234, 200000, 200300, 4990000, 4990300}), index,
               ExampleGranularity());
  EXPECT_EQ(fixture.Store().StoreSize(), 5000000);
  // (1234 - 2) / 2 = 616 units; the two articles after it have (200300 - 200002) / 2 = 149 and
  // (4990300 - 4990002) / 2 = 149.
  EXPECT_EQ(fixture.Store().GetArticle(0).size(), 616u);
  EXPECT_EQ(fixture.Store().GetArticle(1000).size(), 149u);
  EXPECT_EQ(fixture.Store().GetArticle(2000).size(), 149u);
}

TEST(ArticleStoreTest, EdgesOfTheViewArithmetic) {
  // A small G brings the edges into files of a few pages.
  constexpr std::int64_t g = 4096;
  // Rows sit on both sides of each limit. L = 4096 gives a view of three G, ending at 12288, while
  // L = 4094 gives two, ending at 8192. With P = 10808 the sum 10808 + 8192 + 1000 is exactly the
  // file size of 20000, so the view keeps its length and ends at 16384; with P = 10810 the sum is
  // 20002 and the view runs to 20000. In the empty article the text starts on its own U+0000 at
  // 302.
  const FetchRow rows[] = {
      {.name = "P = G",
       .g = g,
       .size = 20000,
       .nuls = {4096, 4200},
       .i = 1,
       .prev = u"4096",
       .cur = u"4200",
       .begin = 4098,
       .end = 4200},
      {.name = "P = G: the view starts at G",
       .g = g,
       .size = 20000,
       .nuls = {4096},
       .i = 1,
       .prev = u"4096",
       .cur = u"4200",
       .begin = 4098,
       .end = 12288},
      {.name = "L = G",
       .g = g,
       .size = 20000,
       .nuls = {100, 4196},
       .i = 1,
       .prev = u"100",
       .cur = u"4196",
       .begin = 102,
       .end = 4196},
      {.name = "L = G: three units of G",
       .g = g,
       .size = 20000,
       .nuls = {100},
       .i = 1,
       .prev = u"100",
       .cur = u"4196",
       .begin = 102,
       .end = 12288},
      {.name = "L below G: two units of G",
       .g = g,
       .size = 20000,
       .nuls = {100},
       .i = 1,
       .prev = u"100",
       .cur = u"4194",
       .begin = 102,
       .end = 8192},
      {.name = "across a multiple of G",
       .g = g,
       .size = 20000,
       .nuls = {4090, 4400},
       .i = 1,
       .prev = u"4090",
       .cur = u"4400",
       .begin = 4092,
       .end = 4400},
      {.name = "across: view from below",
       .g = g,
       .size = 20000,
       .nuls = {4090},
       .i = 1,
       .prev = u"4090",
       .cur = u"4400",
       .begin = 4092,
       .end = 8192},
      {.name = "empty article",
       .g = g,
       .size = 20000,
       .nuls = {300, 302},
       .i = 1,
       .prev = u"300",
       .cur = u"302",
       .begin = 302,
       .end = 302},
      {.name = "last article",
       .g = g,
       .size = 10000,
       .nuls = {2000, 9998},
       .i = 2,
       .prev = u"2000",
       .cur = u"9998",
       .begin = 2002,
       .end = 9998},
      {.name = "last article, view to the end",
       .g = g,
       .size = 10000,
       .nuls = {2000},
       .i = 2,
       .prev = u"2000",
       .cur = u"9998",
       .begin = 2002,
       .end = 10000},
      {.name = "file of odd size",
       .g = g,
       .size = 10001,
       .nuls = {2000},
       .i = 2,
       .prev = u"2000",
       .cur = u"9998",
       .begin = 2002,
       .end = 10001},
      {.name = "file shorter than G",
       .g = g,
       .size = 50,
       .nuls = {10, 30, 48},
       .i = 1,
       .prev = u"10",
       .cur = u"30",
       .begin = 12,
       .end = 30},
      {.name = "size not a multiple of G",
       .g = g,
       .size = 3 * g + 122,
       .nuls = {9000, 12408},
       .i = 7,
       .prev = u"9000",
       .cur = u"12408",
       .begin = 9002,
       .end = 12408},
      {.name = "P + Length + 1000 = size",
       .g = g,
       .size = 20000,
       .nuls = {10808},
       .i = 1,
       .prev = u"10808",
       .cur = u"10900",
       .begin = 10810,
       .end = 16384},
      {.name = "P + Length + 1000 > size",
       .g = g,
       .size = 20000,
       .nuls = {10810},
       .i = 1,
       .prev = u"10810",
       .cur = u"10900",
       .begin = 10812,
       .end = 20000},
      {.name = "G above the page size",
       .g = 3 * g,
       .size = 100000,
       .nuls = {13000},
       .i = 1,
       .prev = u"13000",
       .cur = u"13100",
       .begin = 13002,
       .end = 36864},
  };
  for (const auto& row : rows) ExpectFetch(row);
}

// Values that break the index's rules never make the copy leave the view: the fetch either
// fails with the view error or returns the file's text up to a U+0000 or the view's end.
TEST(ArticleStoreTest, DamagedValuesStayInsideTheView) {
  constexpr std::int64_t g = 4096;
  // The last U+0000 fills the final two bytes of the 20000-byte files.
  const std::vector<std::int64_t> nuls = {1000, 3000, 19998};
  // The text starts at P + 2 and that start must lie inside the view. P = -2 starts at byte 0 and
  // returns the lead-in as text, P = -100 starts before the view and fails. P = 19997 leaves one
  // byte, which gives empty text, while P = 19998 starts exactly at the end and fails. With the
  // odd P = 101 the units straddle the file's own, so the zeros at 1000 and 1001 fall into two
  // different units, neither of them zero, and the text runs on to the view's end at 8192. In
  // "smallest" the difference of the two values does not fit 32 bits.
  const FetchRow rows[] = {
      {.name = "out of order",
       .g = g,
       .size = 20000,
       .nuls = nuls,
       .i = 1,
       .prev = u"3000",
       .cur = u"1000",
       .begin = 3002,
       .end = 8192},
      {.name = "negative",
       .g = g,
       .size = 20000,
       .nuls = nuls,
       .i = 1,
       .prev = u"-100",
       .cur = u"1000",
       .begin = -1,
       .end = 0},
      {.name = "minus two: from the lead-in",
       .g = g,
       .size = 20000,
       .nuls = nuls,
       .i = 1,
       .prev = u"-2",
       .cur = u"1000",
       .begin = 0,
       .end = 1000},
      {.name = "odd",
       .g = g,
       .size = 20000,
       .nuls = nuls,
       .i = 1,
       .prev = u"101",
       .cur = u"1000",
       .begin = 103,
       .end = 8192},
      {.name = "one byte before the end",
       .g = g,
       .size = 20000,
       .nuls = nuls,
       .i = 1,
       .prev = u"19997",
       .cur = u"20001",
       .begin = 19999,
       .end = 20000},
      {.name = "at the last U+0000",
       .g = g,
       .size = 20000,
       .nuls = nuls,
       .i = 1,
       .prev = u"19998",
       .cur = u"20002",
       .begin = -1,
       .end = 0},
      {.name = "at the end",
       .g = g,
       .size = 20000,
       .nuls = nuls,
       .i = 1,
       .prev = u"20000",
       .cur = u"20002",
       .begin = -1,
       .end = 0},
      {.name = "a page past the end",
       .g = g,
       .size = 20000,
       .nuls = nuls,
       .i = 1,
       .prev = u"40000",
       .cur = u"40002",
       .begin = -1,
       .end = 0},
      {.name = "largest",
       .g = g,
       .size = 20000,
       .nuls = nuls,
       .i = 1,
       .prev = u"2147483647",
       .cur = u"2147483647",
       .begin = -1,
       .end = 0},
      {.name = "smallest",
       .g = g,
       .size = 20000,
       .nuls = nuls,
       .i = 1,
       .prev = u"-2147483648",
       .cur = u"2147483647",
       .begin = -1,
       .end = 0},
      {.name = "huge length",
       .g = g,
       .size = 20000,
       .nuls = nuls,
       .i = 1,
       .prev = u"1000",
       .cur = u"2147483647",
       .begin = 1002,
       .end = 3000},
      {.name = "no U+0000 before the end",
       .g = g,
       .size = 20000,
       .nuls = {15000},
       .i = 1,
       .prev = u"15000",
       .cur = u"19998",
       .begin = 15002,
       .end = 20000},
      {.name = "first article without U+0000",
       .g = g,
       .size = 3000,
       .nuls = {},
       .i = 0,
       .prev = u"",
       .cur = u"1000",
       .begin = 2,
       .end = 3000},
  };
  for (const auto& row : rows) ExpectFetch(row);
}

TEST(ArticleStoreTest, ThreeArticleExampleOfTheFileFormat) {
  // The terminators are written as std::string(2, '\0') because a literal "\0\0" would count as
  // empty when taken as a C string. The U+0000 of the articles stand at 2 + 6 = 8, 10 + 10 = 20
  // and 22 + 4 = 26, the values in the index below.
  const std::string bytes = "\xFF\xFE" + Utf16Le(u"ДОМ") + std::string(2, '\0') +
                            Utf16Le(u"КОМАР") + std::string(2, '\0') + Utf16Le(u"ЯК") +
                            std::string(2, '\0');
  ASSERT_EQ(bytes.size(), 28u);
  // The first two bytes are stepped over without a look at them: even two zero bytes there do not
  // end the first article.
  for (const std::string& lead :
       {std::string("\xFF\xFE"), std::string(2, '\0'), std::string("AB")}) {
    StoreFixture fixture;
    fixture.Open(lead + bytes.substr(2), u"ДОМ‰8\r\nКОМАР‰20\r\nЯК‰26\r\n",
                 AllocationGranularity());
    EXPECT_EQ(fixture.Store().StoreSize(), 28);
    EXPECT_EQ(fixture.Store().GetArticle(0), u"ДОМ");
    EXPECT_EQ(fixture.Store().GetArticle(1), u"КОМАР");
    EXPECT_EQ(fixture.Store().GetArticle(2), u"ЯК");
  }
}

// A file written by the format's rules reads back article for article, whatever G is.
TEST(ArticleStoreTest, EveryArticleOfAWellFormedFileReadsBack) {
  std::vector<std::u16string> articles;
  std::string bytes = "\xFF\xFE";
  std::u16string index;
  for (int k = 0; k < 300; ++k) {
    // Article 7 is 4096 bytes with its two leading ones, article 8 holds only its title,
    // article 9 spans several times 65536 bytes.
    const int units = k == 7 ? 2040 : k == 8 ? 0 : k == 9 ? 100000 : (k * 7919) % 3000;
    std::u16string text =
        u"СТАТЬЯ " + std::u16string(units, static_cast<char16_t>(0x0410 + k % 32));
    articles.push_back(text);
    bytes += Utf16Le(text);
    // Taken before the terminator is appended, so the value is the offset of the U+0000 and not of
    // the next article.
    const std::string offset = std::to_string(bytes.size());
    index += u"СЛОВО‰" + std::u16string(offset.begin(), offset.end()) + u"\r\n";
    bytes += std::string(2, '\0');
  }
  for (std::int64_t g : {std::int64_t{4096}, kG, AllocationGranularity()}) {
    StoreFixture fixture;
    fixture.Open(bytes, index, g);
    for (int k = 0; k < 300; ++k) {
      // Stops at the first wrong article, which the message names together with G.
      ASSERT_TRUE(fixture.Store().GetArticle(k) == articles[k]) << "article " << k << ", G " << g;
    }
  }
}

// Compares the whole message but accepts any class derived from Exception, so tests that care
// about the class check it separately.
void ExpectMessage(const std::function<void()>& call, const std::string& message) {
  EXPECT_THAT(call, ThrowsMessage<Exception>(StrEq(message)));
}

TEST(ArticleStoreTest, BadValuesFailWithTheIndexErrorsThePreviousOneFirst) {
  StoreFixture fixture;
  fixture.Open(PatternFile(1000, {100, 200}), u"А‰1x\r\nБ‰2y\r\nВ‰100\r\nГ‰200 \r\nД\r\nЕ‰200",
               4096);
  ArticleStore& store = fixture.Store();
  ExpectMessage([&] { store.GetArticle(0); }, "'1x' is not a valid integer value");
  // Position 1 has a bad value of its own, "2y", but the one before it is read first and its error
  // wins.
  ExpectMessage([&] { store.GetArticle(1); }, "'1x' is not a valid integer value");
  ExpectMessage([&] { store.GetArticle(2); }, "'2y' is not a valid integer value");
  ExpectMessage([&] { store.GetArticle(3); }, "'200 ' is not a valid integer value");
  ExpectMessage([&] { store.GetArticle(4); }, "'200 ' is not a valid integer value");
  // Position 4 has an empty value, yet the error is about position 3; the empty value is reported
  // only when article 5 needs it as its predecessor.
  ExpectMessage([&] { store.GetArticle(5); }, "'' is not a valid integer value");
  // Position 5 can be read, so the error comes from position 6 itself, one past the last line.
  ExpectMessage([&] { store.GetArticle(6); }, "List index out of bounds (6)");
  EXPECT_THROW(store.GetArticle(6), EListError);
  EXPECT_THROW(store.GetArticle(3), EConvertError);
}

TEST(ArticleStoreTest, OpenStoreFailures) {
  TempFolder folder;
  DicIndex index;
  index.LoadText(u"А‰4");
  std::filesystem::create_directory(folder / "folder.uvs");
  test_files::MakeFifo(folder / "fifo.uvs");
  WriteFile(folder / "empty.uvs", "");
  // An absent file, a folder and a FIFO all give the same open error, and the FIFO must not make
  // the open wait. Each name gets a fresh store, so no state is carried over from the one before.
  for (const char* name : {"absent.uvs", "folder.uvs", "fifo.uvs"}) {
    ArticleStore store(index);
    store.SetGranularity(4096);
    test_files::ExpectNoWaitOn(folder / "fifo.uvs", [&] {
      EXPECT_THAT([&] { store.OpenStore(folder / name); },
                  ThrowsMessage<EMMFError>(StrEq("Ошибка открытия файла")))
          << name;
    });
    EXPECT_FALSE(store.IsOpen());
    ExpectMessage([&] { store.GetArticle(0); }, kViewFailed);
  }
  ArticleStore store(index);
  store.SetGranularity(4096);
  // The exact class matters here: an empty file can be opened but not mapped, which must raise
  // Exception and not EMMFError. ThrowsMessage<Exception> would let the derived class through, so
  // the two are told apart by the order of the catch clauses.
  try {
    store.OpenStore(folder / "empty.uvs");
    ADD_FAILURE();
  } catch (const EMMFError&) {
    ADD_FAILURE() << "the empty file must raise the general error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Объект отображения не создан");
  }
  // After the failed mapping the store must not count as half open: no size is left and a fetch
  // fails as on a store that was never opened.
  EXPECT_FALSE(store.IsOpen());
  EXPECT_EQ(store.StoreSize(), 0);
  ExpectMessage([&] { store.GetArticle(0); }, kViewFailed);
}

TEST(ArticleStoreTest, NothingIsFetchedBeforeOpenOrAfterClose) {
  StoreFixture fixture;
  const std::string bytes = "\xFF\xFE" + Utf16Le(u"ЁЖ") + std::string(2, '\0');
  {
    // A store of its own, since the one in the fixture is opened further down.
    DicIndex index;
    index.LoadText(u"ЁЖ‰6");
    ArticleStore never_opened(index);
    never_opened.SetGranularity(4096);
    ExpectMessage([&] { never_opened.GetArticle(0); }, kViewFailed);
  }
  fixture.Open(bytes, u"ЁЖ‰6", 4096);
  EXPECT_EQ(fixture.Store().GetArticle(0), u"ЁЖ");
  fixture.Store().CloseStore();
  EXPECT_FALSE(fixture.Store().IsOpen());
  ExpectMessage([&] { fixture.Store().GetArticle(0); }, kViewFailed);
}

TEST(ArticleStoreTest, TheOpenFileOutlivesItsName) {
  StoreFixture fixture;
  fixture.Open("\xFF\xFE" + Utf16Le(u"ЁЖ") + std::string(2, '\0'), u"ЁЖ‰6", 4096);
  // The error_code form of remove does not throw when the system refuses.
  std::error_code refused;
  std::filesystem::remove(fixture.Path(), refused);
#ifndef _WIN32
  EXPECT_FALSE(refused) << refused.message();
#endif
  // Windows may refuse to delete a mapped file; either way the article is still there.
  EXPECT_EQ(fixture.Store().GetArticle(0), u"ЁЖ");
}

#ifdef _WIN32
// The article file is opened without sharing, as the store's open asks: a file another program
// holds open fails the open with the store's own message and loses nothing; a retry after that
// program lets go opens it. Once the store has it, others may open it again, but the mapping
// keeps them from cutting it short, and what they write is what the next fetch reads.
TEST(ArticleStoreTest, AnArticleFileHeldOpenByAnotherHandle) {
  const std::string bytes = PatternFile(200000, {1000, 150000});
  StoreFixture fixture;
  WriteFile(fixture.Path(), bytes);
  // This handle shares reading, writing and deletion, so the failure below comes from the store
  // asking for the file to itself. It also lets Open rewrite the file before the store tries to
  // open it.
  HANDLE other = CreateFileW(fixture.Path().c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  ExpectMessage([&] { fixture.Open(bytes, u"А‰1000\r\nБ‰150000", kG); }, "Ошибка открытия файла");
  EXPECT_FALSE(fixture.Store().IsOpen());
  ExpectMessage([&] { fixture.Store().GetArticle(0); }, kViewFailed);
  CloseHandle(other);

  fixture.Open(bytes, u"А‰1000\r\nБ‰150000", kG);
  ArticleStore& store = fixture.Store();
  ASSERT_EQ(store.GetArticle(1), UnitsBetween(bytes, 1002, 150000));
  HANDLE writer = CreateFileW(fixture.Path().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  LARGE_INTEGER at{};
  // A cut at 20000 would take away most of article 1, which ends at 150000.
  at.QuadPart = 20000;
  ASSERT_TRUE(SetFilePointerEx(writer, at, nullptr, FILE_BEGIN));
  EXPECT_FALSE(SetEndOfFile(writer));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_USER_MAPPED_FILE));
  EXPECT_EQ(store.GetArticle(1), UnitsBetween(bytes, 1002, 150000));
  // Byte 2 is the first unit of article 0, just behind the lead-in.
  at.QuadPart = 2;
  ASSERT_TRUE(SetFilePointerEx(writer, at, nullptr, FILE_BEGIN));
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(writer, "Z", 2, &written, nullptr));  // 'Z' and its zero byte
  CloseHandle(writer);
  EXPECT_EQ(store.GetArticle(0)[0], u'Z');
  EXPECT_EQ(store.GetArticle(1), UnitsBetween(bytes, 1002, 150000));
}
#endif

#ifndef _WIN32
TEST(ArticleStoreTest, AFileThatShrankAfterOpeningFailsTheFetch) {
  const std::string bytes = PatternFile(40000, {1000, 30000});
  StoreFixture fixture;
  fixture.Open(bytes, u"А‰1000\r\nБ‰30000", 4096);
  ArticleStore& store = fixture.Store();
  // Article 1 has P = 1000 and L = 29000, which holds seven whole G of 4096, so its view covers
  // bytes 0 to 36864 of the 40000.
  ASSERT_EQ(store.GetArticle(1).size(), (30000u - 1002u) / 2);
  // Now the view of article 1 would reach past the end. Reading a mapped page that lies wholly
  // beyond the end of a file raises SIGBUS, so the fetch has to notice the new size before it
  // copies.
  ASSERT_EQ(::truncate(fixture.Path().c_str(), 20000), 0);
  ExpectMessage([&] { store.GetArticle(1); }, kViewFailed);
  EXPECT_EQ(store.GetArticle(0), UnitsBetween(bytes, 2, 1000));  // its view is still whole
  // Article 0 still lies within the first 1000 bytes, but its view of 8192 bytes no longer fits
  // into 4000, and that alone fails the fetch.
  ASSERT_EQ(::truncate(fixture.Path().c_str(), 4000), 0);
  ExpectMessage([&] { store.GetArticle(0); }, kViewFailed);
  ASSERT_EQ(::truncate(fixture.Path().c_str(), 0), 0);
  ExpectMessage([&] { store.GetArticle(0); }, kViewFailed);
  // Nothing is cached: the file as it is now is read again.
  std::string changed = bytes;
  changed[2] = 'Z', changed[3] = '\0';
  WriteFile(fixture.Path(), changed);
  // The store was not opened again, so after the failures above it still works as soon as the file
  // is long enough.
  EXPECT_EQ(store.GetArticle(0), UnitsBetween(changed, 2, 1000));
  EXPECT_EQ(store.GetArticle(0)[0], u'Z');
}
#endif

}  // namespace
}  // namespace lexmira
