// gzip and dictzip decompression, and byte ranges served from a stream read once.
#include "tools/compile/gzip_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/compile/byte_stream.h"
#include "tools/compile/source.h"
#include "tools/import_support.h"

namespace lexmira {
namespace {

using testing::Dictzip;
using testing::DictzipHeader;
using testing::Gzip;

// Gives exactly size bytes. The running number makes the lines differ, so bytes served from a
// wrong offset are noticed. The final cut may split a Cyrillic letter, which is harmless because
// the text is only compared as bytes.
std::string Text(std::size_t size) {
  std::string text;
  for (std::size_t i = 0; text.size() < size; ++i) text += "слово " + std::to_string(i) + "\n";
  text.resize(size);
  return text;
}

// The message of what GunzipBytes throws, or "" when it succeeds.
std::string GunzipError(const std::string& bytes) {
  try {
    GunzipBytes(bytes, "x.dz");
  } catch (const ECompileError& e) {
    return e.Message();
  }
  return "";
}

TEST(GzipStreamTest, GzipAndDictzipGiveBackTheirData) {
  const std::string text = Text(200000);
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
  };
  // The flags 0x08, 0x10 and 0x02 announce the name, the comment and the header CRC, which have to
  // be skipped to find the data. Text of 200000 bytes in chunks of 1000 gives 200 chunks. Two gzip
  // files joined end to end read as one: the data continue after the first trailer.
  const Case cases[] = {
      {"gzip", Gzip(text), text},
      {"gzip with name, comment and header CRC", Gzip(text, 0x08 | 0x10 | 0x02), text},
      {"dictzip, many chunks", Dictzip(text, 1000), text},
      {"dictzip, one chunk", Dictzip("короткий", 58315), "короткий"},
      {"two gzip members", Gzip(text.substr(0, 5000)) + Gzip(text.substr(5000)), text},
      {"empty", Gzip(""), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GunzipBytes(c.bytes, "x.dz"), c.expected);
  }
}

TEST(GzipStreamTest, DictzipTableIsReadAndBoundsTheData) {
  const std::string text = Text(5000);
  // The table is part of the gzip header, so the checks down to MaxSize pass before any data have
  // been asked for.
  GzipStream stream(std::make_unique<MemoryStream>(Dictzip(text, 1000), "x.dz"));
  ASSERT_TRUE(stream.Dictzip().has_value());
  EXPECT_EQ(stream.Dictzip()->chunk_length, 1000u);
  EXPECT_EQ(stream.Dictzip()->compressed_sizes.size(), 5u);
  // The bound is 5 chunks * 1000 bytes. It equals the true size here because the last chunk is
  // full; the table does not say how far a last chunk is filled.
  EXPECT_EQ(stream.MaxSize(), 5000u);
  EXPECT_EQ(ReadAll(stream), text);

  GzipStream plain(std::make_unique<MemoryStream>(Gzip(text), "x.gz"));
  EXPECT_FALSE(plain.Dictzip().has_value());
  // A plain gzip header gives no size, so there is no bound to offer.
  EXPECT_FALSE(plain.MaxSize().has_value());
}

TEST(GzipStreamTest, DamagedFilesNameTheFileAndTheByte) {
  const std::string text = Text(3000);
  const std::string good = Dictzip(text, 1000);
  // Only the number of sizes matters, not their values: 10 fixed bytes, 2 for the extra field's
  // length, 4 for the subfield's head, 6 for version, chunk length and count, and 3 * 2 for the
  // sizes make 28.
  const std::size_t header = DictzipHeader(1000, {1, 2, 3}).size();  // 3 chunks: 28 bytes
  auto with = [&](std::size_t at, char byte) {
    std::string bytes = good;
    bytes[at] = byte;
    return bytes;
  };
  // Plain gzip for what the dictzip table would catch first.
  const std::string plain = Gzip(text);
  std::string bad_crc = plain;
  // The trailer is the CRC-32 in the last eight to five bytes and the length in the last four, so
  // this changes only the CRC and the next change only the length.
  bad_crc[bad_crc.size() - 8] ^= 1;
  std::string bad_size = plain;
  bad_size[bad_size.size() - 4] ^= 1;
  std::string table_too_long = good;
  table_too_long[22] = '\x7F';  // the first chunk's compressed size
  table_too_long[23] = '\x7F';
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  // In the dictzip header the subfield's length is at byte 14, the version at 16 and the count at
  // 20. The flags 0x24 are the extra-field bit 0x04, which dictzip needs, plus the reserved 0x20.
  // Cutting 30 bytes removes the 8-byte trailer and 22 bytes of compressed data; cutting 3 leaves
  // part of the trailer.
  const std::vector<Case> cases = {
      {"not gzip", "PK\x03\x04 a zip file", "x.dz: byte 0: not gzip data"},
      {"cut in the header", good.substr(0, 7),
       "x.dz: byte 7: the file ends inside the gzip header"},
      {"other method", with(2, '\x07'), "x.dz: byte 2: compression method 7 is not deflate"},
      {"reserved flags", with(3, '\x24'), "x.dz: byte 3: reserved gzip header flags"},
      {"table version", with(16, '\x02'), "x.dz: byte 16: dictzip table version 2 is not 1"},
      {"table count", with(20, '\x04'), "x.dz: byte 16: the dictzip table announces 4 chunks"},
      {"subfield too long", with(14, '\x40'), "x.dz: byte 12: a subfield of the gzip extra field"},
      {"table past the end", table_too_long,
       "x.dz: byte " + std::to_string(header) + ": the dictzip table's chunks come to"},
      {"data damaged", with(header + 3, '\xFF'), "x.dz: byte "},
      {"data cut", plain.substr(0, plain.size() - 30), "the compressed data end early"},
      {"trailer cut", plain.substr(0, plain.size() - 3), "the file ends inside a gzip trailer"},
      {"CRC", bad_crc, "the data are damaged: their CRC-32 is"},
      {"length", bad_size, "the data are damaged: 3000 bytes (modulo 2^32) came out"},
      {"garbage after the end", good + "garbage",
       "x.dz: byte " + std::to_string(good.size()) + ": bytes after the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string error = GunzipError(c.bytes);
    // Searches anywhere in the message because some expected texts leave out the file name and the
    // byte.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(GzipStreamTest, ArbitraryBytesAfterTheMagicNeverCrash) {
  // Each prefix and each single-byte change of a small dictzip file either reads or is refused.
  const std::string good = Dictzip(Text(300), 100);
  for (std::size_t n = 0; n <= good.size(); ++n) GunzipError(good.substr(0, n));
  for (std::size_t at = 0; at < good.size(); ++at) {
    // The lowest bit, the highest bit and all bits of the byte. XOR changes the byte whatever it
    // was, which assigning a fixed value would not ensure.
    for (char flip : {'\x01', '\x80', '\xFF'}) {
      std::string bytes = good;
      bytes[at] = static_cast<char>(bytes[at] ^ flip);
      GunzipError(bytes);
    }
  }
}

TEST(RangeReaderTest, RangesInOffsetOrderOverlapsAndGaps) {
  // Plain gzip: the length is learnt only at the end.
  GzipStream stream(std::make_unique<MemoryStream>(Gzip("0123456789abcdefghij"), "d.gz"));
  // The reader gets its bytes from a stream that only runs forward, so the offsets asked for below
  // never decrease. Lengths are free, and ranges may overlap.
  RangeReader reader(stream);
  EXPECT_EQ(reader.Get(2, 3), "234");
  EXPECT_EQ(reader.Get(2, 5), "23456");  // the same offset again, longer
  EXPECT_EQ(reader.Get(4, 2), "45");     // overlapping the last one
  EXPECT_EQ(reader.Get(15, 4), "fghi");  // a gap skipped
  EXPECT_FALSE(reader.End().has_value());
  // Needs bytes 18 to 20, but the last byte is 19. Running into the end is what makes End() known.
  EXPECT_FALSE(reader.Get(18, 3).has_value());  // past the end
  EXPECT_EQ(reader.End(), 20u);
  // The failed request has not used up the bytes it passed: byte 19 can still be served.
  EXPECT_EQ(reader.Get(19, 1), "j");
  // An empty range exactly at the end is valid and gives "", not a missing value.
  EXPECT_EQ(reader.Get(20, 0), "");
}

TEST(RangeReaderTest, LargeStreamsAndBoundsFromTheDictzipTable) {
  const std::string text = Text(300000);
  GzipStream stream(std::make_unique<MemoryStream>(Dictzip(text, 10000), "x.dz"));
  RangeReader reader(stream);
  // Each range overlaps the one before by 7000 - 6001 = 999 bytes, and the steps do not line up
  // with the 10000-byte chunks, so some ranges cross from one chunk into the next.
  for (std::size_t at = 0; at + 7000 <= text.size(); at += 6001) {
    ASSERT_EQ(reader.Get(at, 7000), std::string_view(text).substr(at, 7000)) << at;
  }
  // Past the table's reach: refused before anything more is read.
  EXPECT_FALSE(reader.Get(299000, UINT32_MAX).has_value());
  // The end of this range would wrap around in 64 bits, to 3, and look as if it lay inside the
  // data. It has to be refused all the same.
  EXPECT_FALSE(reader.Get(UINT64_MAX - 1, 5).has_value());
}

}  // namespace
}  // namespace lexmira
