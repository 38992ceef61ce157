/*
 * Decompresses gzip data front to back, checking each member's header, CRC-32 and length itself
 * and leaving only raw deflate to zlib. Compressed bytes pass through one buffer, input_, which
 * the header parser, the trailer parser and inflate share; input_used_ marks how far they have
 * come and must be exact whenever one hands over to the next. The constructor parses the first
 * header; Read then inflates, calls ReadTrailer where a member ends and ReadHeader again while
 * input remains. The dictzip table serves here only to bound sizes: no chunk is inflated on its
 * own.
 */
#include "tools/compile/gzip_stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <new>

#include "tools/compile/import_types.h"

namespace lexmira {

namespace {

constexpr std::size_t kInputChunk = 1 << 16;

// Flag bits of the gzip header.
constexpr std::uint8_t kHeaderCrc = 0x02;
constexpr std::uint8_t kExtra = 0x04;
constexpr std::uint8_t kName = 0x08;
constexpr std::uint8_t kComment = 0x10;
constexpr std::uint8_t kReserved = 0xE0;

std::string Hex32(std::uint32_t value) {
  char text[12];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
  return text;
}

}  // namespace

GzipStream::GzipStream(std::unique_ptr<ByteStream> compressed)
    : ByteStream(compressed->Name()), compressed_(std::move(compressed)), z_(new z_stream{}) {
  // Negative window bits ask zlib for raw deflate, so it neither expects a header nor checks a
  // trailer; ReadHeader and ReadTrailer do that.
  if (inflateInit2(z_.get(), -MAX_WBITS) != Z_OK) throw std::bad_alloc();
  ReadHeader();
}

GzipStream::~GzipStream() = default;

// Defined here because the class header only declares z_stream_s, and delete needs the complete
// type.
void GzipStream::InflateEnd::operator()(z_stream_s* z) const {
  inflateEnd(z);
  delete z;
}

std::uint64_t GzipStream::SourcePosition() const { return compressed_->SourcePosition(); }

// Chunk length times chunk count bounds the whole output: 3 chunks of 1000 bytes allow at most
// 3000, and the last chunk may hold fewer. Plain gzip gives no bound.
std::optional<std::uint64_t> GzipStream::MaxSize() const {
  if (!dictzip_) return std::nullopt;
  return std::uint64_t{dictzip_->chunk_length} * dictzip_->compressed_sizes.size();
}

std::uint64_t GzipStream::Position() const { return input_offset_ + input_used_; }

// Returns true while input_ holds an unread byte and refills it only once it is used up. The old
// buffer's size goes into input_offset_ before the resize, which keeps Position right; at the end
// of the file input_ is left empty and the result is false.
bool GzipStream::FillInput() {
  if (input_used_ < input_.size()) return true;
  input_offset_ += input_.size();
  input_.resize(kInputChunk);
  const std::size_t n = compressed_->Read(input_.data(), input_.size());
  input_.resize(n);
  input_used_ = 0;
  return n > 0;
}

std::uint8_t GzipStream::HeaderByte() {
  if (!FillInput()) {
    throw ByteError(Name(), Position(),
                    in_member_ ? "the file ends inside a gzip trailer"
                               : "the file ends inside the gzip header");
  }
  const auto byte = static_cast<std::uint8_t>(input_[input_used_++]);
  header_crc_ = static_cast<std::uint32_t>(crc32(header_crc_, &byte, 1));
  return byte;
}

void GzipStream::ReadHeader() {
  const std::uint64_t start = Position();
  // Only the member at offset 0 may supply the dictzip table; in a later one an RA subfield is
  // stepped over like any other.
  const bool first = start == 0;
  header_crc_ = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  const std::uint8_t id1 = HeaderByte();
  const std::uint8_t id2 = HeaderByte();
  if (id1 != 0x1F || id2 != 0x8B) {
    throw ByteError(Name(), start,
                    first ? "not gzip data: it does not begin with 1F 8B"
                          : "bytes after the end of the compressed data that begin no gzip member");
  }
  const std::uint8_t method = HeaderByte();
  if (method != Z_DEFLATED) {
    throw ByteError(Name(), start + 2,
                    "compression method " + std::to_string(method) + " is not deflate (8)");
  }
  const std::uint8_t flags = HeaderByte();
  if (flags & kReserved) throw ByteError(Name(), start + 3, "reserved gzip header flags are set");
  for (int k = 0; k < 6; ++k) HeaderByte();  // time, extra flags, operating system

  if (flags & kExtra) {
    const std::uint64_t extra_start = Position();
    std::uint32_t length = HeaderByte();
    length |= std::uint32_t{HeaderByte()} << 8;
    std::string extra;
    for (std::uint32_t k = 0; k < length; ++k) extra += static_cast<char>(HeaderByte());
    auto at = [&](std::size_t i) {
      // Through unsigned char, since a plain char may be signed and a byte such as 0xF0 would then
      // set the upper bits as well.
      return static_cast<std::uint32_t>(static_cast<unsigned char>(extra[i]));
    };
    std::size_t pos = 0;
    while (pos < extra.size()) {
      if (extra.size() - pos < 4) {
        throw ByteError(Name(), extra_start + 2 + pos,
                        "the gzip extra field ends inside a subfield's header");
      }
      const std::size_t sub_length = at(pos + 2) | at(pos + 3) << 8;
      // At least 4 bytes are known to be left here, so the subtraction cannot wrap.
      if (sub_length > extra.size() - pos - 4) {
        throw ByteError(Name(), extra_start + 2 + pos,
                        "a subfield of the gzip extra field runs past the field's end");
      }
      if (first && extra[pos] == 'R' && extra[pos + 1] == 'A') {
        const std::size_t d = pos + 4;
        const std::uint64_t place = extra_start + 2 + d;
        if (sub_length < 6) throw ByteError(Name(), place, "the dictzip table is cut short");
        const std::uint32_t version = at(d) | at(d + 1) << 8;
        if (version != 1) {
          throw ByteError(Name(), place,
                          "dictzip table version " + std::to_string(version) + " is not 1");
        }
        DictzipTable table;
        table.chunk_length = at(d + 2) | at(d + 3) << 8;
        const std::size_t count = at(d + 4) | at(d + 5) << 8;
        // Version, chunk length and count take 2 bytes each and every chunk size 2 more: 3 chunks
        // need exactly 6 + 2 * 3 = 12 bytes. This also keeps the loop below inside extra.
        if (sub_length != 6 + 2 * count) {
          throw ByteError(Name(), place,
                          "the dictzip table announces " + std::to_string(count) +
                              " chunks but holds " + std::to_string(sub_length) + " bytes");
        }
        if (table.chunk_length == 0 && count > 0) {
          throw ByteError(Name(), place, "the dictzip table's chunk length is 0");
        }
        for (std::size_t k = 0; k < count; ++k) {
          table.compressed_sizes.push_back(
              static_cast<std::uint16_t>(at(d + 6 + 2 * k) | at(d + 7 + 2 * k) << 8));
        }
        dictzip_ = std::move(table);
      }
      pos += 4 + sub_length;
    }
  }
  if (flags & kName) {
    while (HeaderByte() != 0) {
    }
  }
  if (flags & kComment) {
    while (HeaderByte() != 0) {
    }
  }
  if (flags & kHeaderCrc) {
    // Taken before the stored CRC is read, because HeaderByte adds each byte it returns to
    // header_crc_. Only the low 16 bits are stored in the header.
    const std::uint32_t expected = header_crc_ & 0xFFFF;
    std::uint32_t stored = HeaderByte();
    stored |= std::uint32_t{HeaderByte()} << 8;
    if (stored != expected) throw ByteError(Name(), Position() - 2, "the gzip header's CRC fails");
  }

  if (first && dictzip_) {
    // With a header ending at byte 100 in a file of 1000 bytes, the chunks may come to 892 at
    // most. The test for the trailer's room comes first so that the subtraction cannot wrap; a
    // source of unknown size skips the check.
    std::uint64_t total = 0;
    for (std::uint16_t size : dictzip_->compressed_sizes) total += size;
    const std::optional<std::uint64_t> file_size = compressed_->Size();
    // Each member ends with an 8-byte trailer after its chunks.
    if (file_size && (*file_size < Position() + 8 || total > *file_size - Position() - 8)) {
      throw ByteError(Name(), Position(),
                      "the dictzip table's chunks come to " + std::to_string(total) +
                          " bytes, more than the file holds after its header");
    }
  }
  if (inflateReset(z_.get()) != Z_OK) throw std::bad_alloc();
  crc_ = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  member_size_ = 0;
  in_member_ = true;
}

// in_member_ stays true until both fields match, so a file that ends here gets HeaderByte's
// message about the trailer.
void GzipStream::ReadTrailer() {
  const std::uint64_t start = Position();
  std::uint32_t crc = 0;
  std::uint32_t size = 0;
  for (int k = 0; k < 4; ++k) crc |= std::uint32_t{HeaderByte()} << (8 * k);
  for (int k = 0; k < 4; ++k) size |= std::uint32_t{HeaderByte()} << (8 * k);
  if (crc != crc_) {
    throw ByteError(Name(), start,
                    "the data are damaged: their CRC-32 is " + Hex32(crc_) + ", the trailer says " +
                        Hex32(crc));
  }
  if (size != member_size_) {
    throw ByteError(Name(), start + 4,
                    "the data are damaged: " + std::to_string(member_size_) +
                        " bytes (modulo 2^32) came out, the trailer says " + std::to_string(size));
  }
  in_member_ = false;
}

// Fills out completely unless the data end, so a count below n (after the clamp) means the end. A
// trailer is checked when inflate reports the end of its stream, which may come one call after the
// last byte was delivered; a caller must read until a short count to have everything checked.
std::size_t GzipStream::Read(char* out, std::size_t n) {
  std::size_t produced = 0;
  n = std::min<std::size_t>(n, std::numeric_limits<uInt>::max());
  while (produced < n && !at_end_) {
    if (!in_member_) {
      if (!FillInput()) {
        at_end_ = true;
        break;
      }
      ReadHeader();
    }
    if (!FillInput()) {
      throw ByteError(Name(), Position(), "the compressed data end early: the file is cut short");
    }
    z_->next_in = reinterpret_cast<Bytef*>(input_.data() + input_used_);
    z_->avail_in = static_cast<uInt>(input_.size() - input_used_);
    z_->next_out = reinterpret_cast<Bytef*>(out + produced);
    z_->avail_out = static_cast<uInt>(n - produced);
    const int result = inflate(z_.get(), Z_NO_FLUSH);
    const std::size_t got = (n - produced) - z_->avail_out;
    crc_ = static_cast<std::uint32_t>(
        crc32(crc_, reinterpret_cast<const Bytef*>(out + produced), static_cast<uInt>(got)));
    member_size_ += static_cast<std::uint32_t>(got);
    produced += got;
    // What inflate did not take stays in input_: of 65536 bytes with 500 left over, input_used_
    // becomes 65036. This must precede ReadTrailer, which reads from there.
    input_used_ = input_.size() - z_->avail_in;
    if (result == Z_STREAM_END) {
      ReadTrailer();
    } else if (result == Z_DATA_ERROR || result == Z_NEED_DICT) {
      throw ByteError(
          Name(), Position(),
          std::string("damaged compressed data (") + (z_->msg ? z_->msg : "zlib") + ")");
    } else if (result == Z_MEM_ERROR) {
      throw std::bad_alloc();
    }
  }
  total_out_ += produced;
  // Checked after the bytes are made, so the overrun is at most one call's output.
  if (const auto limit = MaxSize(); limit && total_out_ > *limit) {
    throw FileError(Name(), "the data run past the " + std::to_string(*limit) +
                                " bytes that the dictzip table allows");
  }
  return produced;
}

std::string GunzipBytes(std::string_view bytes, const std::string& name) {
  GzipStream stream(std::make_unique<MemoryStream>(bytes, name));
  return ReadAll(stream);
}

}  // namespace lexmira
