/*
 * Reads source bytes from a file or from memory through one Read interface, in which a count of 0
 * means the end. OpenSourceFile and OpenSourceBytes look at the first two bytes and wrap gzip data
 * in a GzipStream, so callers get a stream without having to know how it was stored. ReadAll
 * drains such a stream whole, while RangeReader keeps a sliding window over it and serves ranges
 * whose offsets must not decrease.
 */
#include "tools/compile/byte_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "platform/errors.h"
#include "tools/compile/gzip_stream.h"

namespace lexmira {

namespace {

constexpr std::size_t kChunk = 1 << 16;

}  // namespace

std::size_t MemoryStream::Read(char* out, std::size_t n) {
  const std::size_t count = std::min(n, bytes_.size() - position_);
  if (count > 0) std::memcpy(out, bytes_.data() + position_, count);
  position_ += count;
  return count;
}

FileStream::FileStream(const std::filesystem::path& path)
    : ByteStream(DisplayPath(path)), path_(path) {
  std::error_code ec;
  // A directory is refused first, because on Linux opening one as a stream can succeed and only
  // reading it fails.
  if (std::filesystem::is_directory(path, ec)) throw CannotOpenFileError(path, EISDIR);
  errno = 0;
  file_.open(path, std::ios::binary);
  if (!file_) throw CannotOpenFileError(path, errno ? errno : ENOENT);
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  size_ = ec ? 0 : static_cast<std::uint64_t>(size);
}

std::size_t FileStream::Read(char* out, std::size_t n) {
  if (n == 0 || file_.eof()) return 0;
  errno = 0;
  file_.read(out, static_cast<std::streamsize>(n));
  const auto count = static_cast<std::size_t>(file_.gcount());
  if (file_.bad()) throw CannotOpenFileError(path_, errno ? errno : EIO);
  position_ += count;
  return count;
}

std::unique_ptr<ByteStream> OpenSourceFile(const std::filesystem::path& path) {
  auto file = std::make_unique<FileStream>(path);
  char magic[2] = {0, 0};
  // A second handle looks at the magic bytes, which leaves the FileStream at position 0 for its
  // real reader.
  std::ifstream peek(path, std::ios::binary);
  peek.read(magic, 2);
  if (peek.gcount() == 2 && magic[0] == '\x1F' && magic[1] == '\x8B') {
    return std::make_unique<GzipStream>(std::move(file));
  }
  return file;
}

std::unique_ptr<ByteStream> OpenSourceBytes(std::string_view bytes, const std::string& name) {
  auto memory = std::make_unique<MemoryStream>(bytes, name);
  if (bytes.starts_with("\x1F\x8B")) return std::make_unique<GzipStream>(std::move(memory));
  return memory;
}

std::string ReadAll(ByteStream& stream) {
  std::string bytes;
  // The size is only a hint for the allocation; from 2 GiB up it is ignored and the string grows
  // as data arrive.
  if (const auto size = stream.Size(); size && *size < (std::uint64_t{1} << 31)) {
    bytes.reserve(static_cast<std::size_t>(*size));
  }
  char chunk[kChunk];
  while (const std::size_t n = stream.Read(chunk, sizeof chunk)) bytes.append(chunk, n);
  return bytes;
}

// offset_ is the stream position of buffer_[begin_]. The returned view points into buffer_, so
// rely on it only until the next call.
std::optional<std::string_view> RangeReader::Get(std::uint64_t offset, std::uint64_t size) {
  if (offset < offset_) throw std::logic_error("RangeReader: an offset before the last one");
  if (size > UINT64_MAX - offset) return std::nullopt;
  // Damaged offsets past the stream's end are refused before anything is read for them.
  if (const auto limit = stream_.MaxSize(); limit && (offset > *limit || size > *limit - offset)) {
    return std::nullopt;
  }
  if (end_ && (offset > *end_ || size > *end_ - offset)) return std::nullopt;
  // Bytes before the requested offset are no longer needed: requests never go back.
  if (offset > offset_) {
    const std::uint64_t drop = std::min<std::uint64_t>(offset - offset_, buffer_.size() - begin_);
    begin_ += static_cast<std::size_t>(drop);
    offset_ += drop;
  }
  char chunk[kChunk];
  // With bytes 0 to 100 buffered, a request for 20 bytes at 150 drops all 100, then skips 50 of
  // the next chunk, and offset_ reaches 150 before anything is kept.
  while (offset_ < offset || buffer_.size() - begin_ < offset - offset_ + size) {
    const std::size_t n = stream_.Read(chunk, sizeof chunk);
    if (n == 0) {
      end_ = offset_ + (buffer_.size() - begin_);
      return std::nullopt;
    }
    std::size_t skip = 0;
    if (begin_ == buffer_.size() && offset_ < offset) {  // a gap: skipped, never kept
      skip = static_cast<std::size_t>(std::min<std::uint64_t>(offset - offset_, n));
      offset_ += skip;
    }
    // The live part is at most about as long as the dropped part here, so erase moves roughly no
    // more bytes than it removes.
    if (begin_ > 0 && begin_ >= buffer_.size() / 2) {  // compacting now and then keeps it linear
      buffer_.erase(0, begin_);
      begin_ = 0;
    }
    buffer_.append(chunk + skip, n - skip);
  }
  return std::string_view(buffer_).substr(begin_ + static_cast<std::size_t>(offset - offset_),
                                          static_cast<std::size_t>(size));
}

}  // namespace lexmira
