// The dictd reader: base-64 offsets, the headword line of each entry, the database entries,
// compressed data, and the damaged sets it refuses.
#include "tools/compile/dictd_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/unicode.h"
#include "tools/import_support.h"

namespace lexmira {
namespace {

using testing::Base64;
using testing::DictdFiles;
using testing::Dictzip;
using testing::Gzip;
using testing::MakeDictd;

std::u16string U(std::string_view utf8) { return Utf8ToUtf16(utf8); }

// Gives the message of the ECompileError that refuses the pair, or "" when the pair is read.
// Another exception type is not caught and fails the calling test.
std::string ReadError(const std::string& index, const std::string& data) {
  try {
    ReadDictdBytes(index, data);
  } catch (const ECompileError& e) {
    return e.Message();
  }
  return "";
}

TEST(DictdReaderTest, Base64NumbersAsDictdWritesThem) {
  // dictd's own digits: A-Z a-z 0-9 + /, most significant first.
  EXPECT_EQ(Base64(0), "A");
  EXPECT_EQ(Base64(63), "/");
  // Worked out: C is 2, + is 62 and m is 38, so 2 * 4096 + 62 * 64 + 38 = 12198.
  EXPECT_EQ(Base64(12198), "C+m");  // from a real index: "'cause\tC+m\tk"
  std::string text = "'cause\n   [kɘz] = because\n";
  // The text takes 27 bytes and is padded with spaces to 36, the value of the digit k (a is 26).
  // The expected body shows that the padding and the last newline are trimmed.
  text.resize(36, ' ');  // 'k'
  // The entry lies between 12198 filler bytes and "tail", so a wrong offset or length would bring
  // x or tail into the body.
  const std::vector<ImportedEntry> entries =
      ReadDictdBytes("'cause\tC+m\tk\n", std::string(12198, 'x') + text + "tail");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].headword.display, u"'cause");
  EXPECT_EQ(entries[0].body, U("<br>[kɘz] = because"));
}

TEST(DictdReaderTest, EntriesTheirHeadwordLinesAndTheDatabaseEntries) {
  // Each pair is an index word and the data its offset and length point at. When the first data
  // line is the same word apart from case and punctuation, its spelling is displayed. Under кот
  // the first line is already text, so the index word serves and the line stays in the body.
  const DictdFiles files = MakeDictd({
      {"00-database-info", "00-database-info\n  A test set of our own.\n"},
      {"00-database-short", "00-database-short\n     Пробный словарь\n"},
      {"дом", "дом\n   жилище;\n   здание <с> окнами & дверью\n"},
      {"ёж", "Ёж\n   колючий зверёк\n"},        // the entry's own spelling wins
      {"abomb", "A-bomb\n   атомная бомба\n"},  // an index folded to letters and digits
      {"кот", "   животное без строки заголовка\n"},
      {"пусто", "пусто\n"},
  });
  ImportStats stats;
  const std::vector<ImportedEntry> entries = ReadDictdBytes(files.index, files.dict, &stats);
  ASSERT_EQ(entries.size(), 5u);
  struct Expected {
    const char* display;
    const char* body;
    std::uint32_t line;
  };
  // The first body line loses its indent while later ones keep theirs. пусто has nothing but its
  // headword line, so its body is empty.
  const Expected expected[] = {
      {"дом", "<br>жилище;<br>   здание &lt;с&gt; окнами &amp; дверью", 3},
      {"Ёж", "<br>колючий зверёк", 4},
      {"A-bomb", "<br>атомная бомба", 5},
      {"кот", "<br>животное без строки заголовка", 6},
      {"пусто", "", 7},
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(expected[i].display);
    EXPECT_EQ(entries[i].headword.display, U(expected[i].display));
    EXPECT_EQ(entries[i].headword.indexed, U(expected[i].display));
    EXPECT_EQ(entries[i].body, U(expected[i].body));
    EXPECT_EQ(entries[i].headword.place.number, expected[i].line);
  }
  EXPECT_EQ(stats.format, "dictd");
  // Taken from 00-database-short, without its headword line and indent.
  EXPECT_EQ(stats.title, "Пробный словарь");
  EXPECT_EQ(stats.skipped["database information entries (00-database-*)"], 2u);
  EXPECT_EQ(stats.entries_read, 2u);  // the skipped ones; the sink counts the others
}

TEST(DictdReaderTest, DataPlainDictzipOrGzipAndIndexInAnyOrder) {
  DictdFiles files = MakeDictd({{"а", "а\n  первая\n"}, {"б", "б\n  вторая\n"}});
  // The index need not follow the data: the last entry first, a fourth field, CR LF.
  const std::size_t tab = files.index.find('\n');
  const std::string first = files.index.substr(0, tab);
  // tab is the position of the first newline. The 2 takes off that newline and the final one, so
  // second has no line end of its own.
  const std::string second = files.index.substr(tab + 1, files.index.size() - tab - 2);
  const std::string index = second + "\tБ\r\n\n" + first + "\r\n";
  // Chunks of 5 bytes are shorter than either entry, so each entry spans several of them.
  for (const std::string& data : {files.dict, Dictzip(files.dict, 5), Gzip(files.dict)}) {
    const std::vector<ImportedEntry> entries = ReadDictdBytes(index, data);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].headword.display, u"б");
    EXPECT_EQ(entries[0].body, U("<br>вторая"));
    EXPECT_EQ(entries[0].headword.place.number, 1u);
    EXPECT_EQ(entries[1].headword.display, u"а");
    EXPECT_EQ(entries[1].headword.place.number, 3u);
  }
}

TEST(DictdReaderTest, DamagedSetsNameTheFileAndThePlace) {
  const DictdFiles good = MakeDictd({{"дом", "дом\n  жилище\n"}, {"кот", "кот\n  зверь\n"}});
  std::string bad_data = good.dict;
  // The first entry takes 22 bytes, so byte 30 falls in the indent of the second, кот. The message
  // counts from the start of the data, not of the entry.
  bad_data[30] = '\xFF';
  struct Case {
    const char* name;
    std::string index;
    std::string data;
    std::string message;
  };
  // BA is 1 * 64 + 0 = 64, past the 22 + 20 = 42 bytes of data. Twelve digits of 6 bits make 72
  // bits, more than a 64-bit number holds. Bytes of an index line are counted from 1 (д takes two,
  // so the bad one is byte 3), offsets in the data from 0.
  const std::vector<Case> cases = {
      {"no tabs", "дом A B\n", good.dict,
       "test.index:1: expected HEADWORD, TAB, OFFSET, TAB, LENGTH"},
      {"not base 64", good.index + "кит\tA-\tB\n", good.dict,
       "test.index:3: the offset \"A-\" is not base 64"},
      {"empty length", "дом\tA\t\n", good.dict, "test.index:1: the length is empty"},
      {"too large", "дом\tA\t" + std::string(12, '/') + "\n", good.dict,
       "test.index:1: the length \"////////////\" is too large"},
      {"invalid UTF-8 in the index", "д\xC3м\tA\tB\n", good.dict,
       "test.index:1: invalid UTF-8 at byte 3 of the line"},
      {"past the end", good.index + "кит\tBA\tB\n", good.dict,
       "test.index:3: the entry \"кит\" lies at bytes 64 to 65 of test.dict, past its end (42 "
       "bytes)"},
      {"past the end of gzip data", good.index + "кит\tBA\tB\n", Gzip(good.dict),
       "test.index:3: the entry \"кит\" lies at bytes 64 to 65 of test.dict, past its end (42 "
       "bytes)"},
      {"invalid UTF-8 in the data", good.index, bad_data,
       "test.dict: byte 30: invalid UTF-8 in the entry \"кот\" of index line 2"},
      {"bad dictzip header", good.index, Dictzip(good.dict, 8).replace(3, 1, "\xFF"),
       "test.dict: byte 3: reserved gzip header flags"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string error = ReadError(c.index, c.data);
    // A message may go on after the expected part. If the pair is read after all, error is "" and
    // the check fails.
    EXPECT_EQ(error.substr(0, c.message.size()), c.message) << error;
  }
}

TEST(DictdReaderTest, ArbitraryBytesNeverCrash) {
  const DictdFiles good = MakeDictd({{"00-database-short", "00-database-short\n x\n"},
                                     {"дом", "дом\n  жилище\n"},
                                     {"кот", "кот\n  зверь\n"}});
  const std::string dz = Dictzip(good.dict, 8);
  // A fixed seed gives the same sequence in each run, so a failure can be repeated.
  std::mt19937 random(13);
  for (int k = 0; k < 4000; ++k) {
    std::string index = good.index;
    std::string data = k % 2 ? dz : good.dict;
    // Refers to this round's own copies: changes do not add up, and the string is not empty when
    // its size is used as a divisor below.
    std::string& part = random() % 2 ? index : data;
    if (random() % 4 == 0) {
      // With the + 1 the cut can leave anything from no bytes to the whole string.
      part.resize(random() % (part.size() + 1));
    } else {
      part[random() % part.size()] = static_cast<char>(random());
    }
    // The message is ignored, since reading and refusing are both fine. A crash or an exception
    // other than ECompileError fails the test.
    ReadError(index, data);
  }
}

}  // namespace
}  // namespace lexmira
