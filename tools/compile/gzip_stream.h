// gzip and dictzip: the header checked (dictzip's random-access table included), the data
// inflated front to back and checked against each member's CRC-32 and length.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/compile/byte_stream.h"

struct z_stream_s;

namespace lexmira {

// dictzip's "RA" extra field: the data cut into chunks of chunk_length bytes, each compressed
// on its own so that it can be inflated alone.
struct DictzipTable {
  std::uint32_t chunk_length = 0;
  std::vector<std::uint16_t> compressed_sizes;
};

class GzipStream : public ByteStream {
 public:
  // Reads and checks the first member's header; throws ECompileError "NAME: byte N: ..." for a
  // header that is not gzip's or is damaged.
  explicit GzipStream(std::unique_ptr<ByteStream> compressed);
  ~GzipStream() override;

  std::size_t Read(char* out, std::size_t n) override;
  std::uint64_t SourcePosition() const override;
  std::uint64_t SourceSize() const override { return compressed_->SourceSize(); }
  std::optional<std::uint64_t> MaxSize() const override;
  // The first member's table, when it is a dictzip file.
  const std::optional<DictzipTable>& Dictzip() const { return dictzip_; }

 private:
  bool FillInput();
  std::uint8_t HeaderByte();
  void ReadHeader();
  void ReadTrailer();
  std::uint64_t Position() const;  // offset in the compressed file of the next unread byte

  // Ends the inflater even when the constructor throws.
  struct InflateEnd {
    void operator()(z_stream_s* z) const;
  };

  std::unique_ptr<ByteStream> compressed_;
  std::unique_ptr<z_stream_s, InflateEnd> z_;
  std::string input_;
  std::uint64_t input_offset_ = 0;  // compressed offset of input_[0]
  std::size_t input_used_ = 0;      // bytes of input_ consumed by the header parser
  std::optional<DictzipTable> dictzip_;
  std::uint32_t crc_ = 0;
  std::uint32_t member_size_ = 0;  // modulo 2^32, as the trailer holds it
  std::uint32_t header_crc_ = 0;
  std::uint64_t total_out_ = 0;
  bool in_member_ = false;
  bool at_end_ = false;
};

// A whole gzip or dictzip file's content; the entry point for arbitrary bytes.
std::string GunzipBytes(std::string_view bytes, const std::string& name);

}  // namespace lexmira
