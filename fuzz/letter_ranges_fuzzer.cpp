// The range table from outside bytes, decoded in memory and read from a real file: only the
// first 472 bytes count, a shorter file fails after keeping what it held.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/errors.h"
#include "store/letter_ranges.h"

using lexmira::fuzz::Require;

namespace {

// Reads four bytes, lowest first, by starting at the highest and shifting: 01 02 00 00 gives 513,
// and FF FF FF FF gives -1. The caller must make sure that at + 4 bytes exist.
std::int32_t Int32At(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(bytes[at + k]);
  return static_cast<std::int32_t>(v);
}

bool SameTable(const lexmira::LetterRanges& a, const lexmira::LetterRanges& b) {
  for (int e = 0; e < lexmira::kLetterRangeCount; ++e) {
    if (a[e].first != b[e].first || a[e].last != b[e].last) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = lexmira::fuzz::Bytes(data, size);
  lexmira::LetterRanges decoded;
  decoded.Decode(bytes);
  for (int e = 0; e < lexmira::kLetterRangeCount; ++e) {
    // An entry takes 8 bytes, first and then last. With 12 bytes of input, entry 1 has its first
    // at offset 8 but no last, which must then decode as 0.
    const std::size_t at = 8 * static_cast<std::size_t>(e);
    Require(decoded[e].first == (at + 4 <= size ? Int32At(bytes, at) : 0), "first as stored");
    Require(decoded[e].last == (at + 8 <= size ? Int32At(bytes, at + 4) : 0), "last as stored");
    // Entry 0 stands for '#', entries 1 to 26 for A to Z, and entry 27 starts the Cyrillic
    // capitals at U+0410.
    const char16_t letter = e == 0    ? u'#'
                            : e <= 26 ? static_cast<char16_t>(u'A' + e - 1)
                                      : static_cast<char16_t>(u'\u0410' + e - 27);
    Require(lexmira::LetterEntry(letter) == e, "each letter has its own entry");
  }

  const std::filesystem::path path = lexmira::fuzz::TempFolder() / "r.dvc";
  lexmira::fuzz::WriteFile(path, bytes);
  // Declared outside the try so that what a failed Load kept can still be compared below.
  lexmira::LetterRanges loaded;
  bool failed = false;
  try {
    loaded.Load(path);
  } catch (const lexmira::EInOutError& e) {
    failed = true;
    Require(e.Message() == "Read beyond end of file", "a short file reads beyond its end");
  }
  Require(failed == (size < lexmira::kLetterRangeRecordSize), "only a short file fails");
  lexmira::LetterRanges prefix;
  // substr cuts at the end of a shorter input, so the same comparison serves both outcomes of
  // Load: fields the file did not reach must be 0, just as Decode leaves them.
  prefix.Decode(bytes.substr(0, lexmira::kLetterRangeRecordSize));
  Require(SameTable(loaded, prefix), "the file gives the table of its first 472 bytes");
  return 0;
}
