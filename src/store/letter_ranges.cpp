/*
 * Fills the range table from the head of a file: Load reads at most one record and hands it to
 * Decode, which builds each number from its bytes with ReadInt32.
 */
#include "store/letter_ranges.h"

#include <string>

#include "platform/errors.h"
#include "platform/files.h"

namespace lexmira {

namespace {

std::int32_t ReadInt32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  // Without the unsigned cast, a byte above 0x7F could sign-extend and overwrite the higher bytes.
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
  return static_cast<std::int32_t>(v);
}

}  // namespace

void LetterRanges::Decode(std::string_view record) {
  for (int e = 0; e < kLetterRangeCount; ++e) {
    const std::size_t at = 8 * static_cast<std::size_t>(e);
    // Each half is checked separately: 12 bytes set entry 0 and entry 1's first, leaving later
    // values as they were.
    if (at + 4 <= record.size()) entries_[e].first = ReadInt32(record, at);
    if (at + 8 <= record.size()) entries_[e].last = ReadInt32(record, at + 4);
  }
}

void LetterRanges::Load(const std::filesystem::path& path) {
  std::string record;
  const int error = ReadRegularFile(path, record, kLetterRangeRecordSize);
  Decode(record);  // what was read is kept, whatever failed
  if (error != 0) throw InOutError(error);
  if (record.size() < kLetterRangeRecordSize) throw ReadBeyondEndError();
}

}  // namespace lexmira
