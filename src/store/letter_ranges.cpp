#include "store/letter_ranges.h"

#include <cerrno>
#include <fstream>
#include <string>

#include "platform/errors.h"

namespace lexmira {

namespace {

std::int32_t ReadInt32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
  return static_cast<std::int32_t>(v);
}

}  // namespace

void LetterRanges::Decode(std::string_view record) {
  for (int e = 0; e < kLetterRangeCount; ++e) {
    const std::size_t at = 8 * static_cast<std::size_t>(e);
    if (at + 4 <= record.size()) entries_[e].first = ReadInt32(record, at);
    if (at + 8 <= record.size()) entries_[e].last = ReadInt32(record, at + 4);
  }
}

void LetterRanges::Load(const std::filesystem::path& path) {
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InOutError(errno ? errno : ENOENT);
  std::string record(kLetterRangeRecordSize, '\0');
  in.read(record.data(), static_cast<std::streamsize>(record.size()));
  record.resize(static_cast<std::size_t>(in.gcount()));
  Decode(record);
  if (record.size() < kLetterRangeRecordSize) throw ReadBeyondEndError();
}

}  // namespace lexmira
