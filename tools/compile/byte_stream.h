// Sources read once from front to back: a file, bytes in memory, or either through gzip; and
// byte ranges served from such a stream in the order of their offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lexmira {

class ByteStream {
 public:
  explicit ByteStream(std::string name) : name_(std::move(name)) {}
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;
  virtual ~ByteStream() = default;

  // Up to n bytes; 0 only at the end. Throws ECompileError for damaged data, EFOpenError when
  // the file cannot be read.
  virtual std::size_t Read(char* out, std::size_t n) = 0;
  // How far into the underlying file reading has come, and that file's size, for progress.
  virtual std::uint64_t SourcePosition() const = 0;
  virtual std::uint64_t SourceSize() const = 0;
  // The number of bytes Read will give in all, when known before the end.
  virtual std::optional<std::uint64_t> Size() const { return std::nullopt; }
  // No more than this many bytes will come, when known.
  virtual std::optional<std::uint64_t> MaxSize() const { return Size(); }
  // The file name the messages show.
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

class MemoryStream : public ByteStream {
 public:
  MemoryStream(std::string_view bytes, std::string name)
      : ByteStream(std::move(name)), bytes_(bytes) {}
  std::size_t Read(char* out, std::size_t n) override;
  std::uint64_t SourcePosition() const override { return position_; }
  std::uint64_t SourceSize() const override { return bytes_.size(); }
  std::optional<std::uint64_t> Size() const override { return bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

class FileStream : public ByteStream {
 public:
  // Throws EFOpenError.
  explicit FileStream(const std::filesystem::path& path);
  std::size_t Read(char* out, std::size_t n) override;
  std::uint64_t SourcePosition() const override { return position_; }
  std::uint64_t SourceSize() const override { return size_; }
  std::optional<std::uint64_t> Size() const override { return size_; }

 private:
  std::filesystem::path path_;
  std::ifstream file_;
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;
};

// The file, decompressed when it begins with the gzip magic (gzip or dictzip, whatever its
// name). Throws EFOpenError and, for a damaged gzip header, ECompileError.
std::unique_ptr<ByteStream> OpenSourceFile(const std::filesystem::path& path);

// Bytes in memory, decompressed when they begin with the gzip magic.
std::unique_ptr<ByteStream> OpenSourceBytes(std::string_view bytes, const std::string& name);

// All of a stream's bytes.
std::string ReadAll(ByteStream& stream);

// Serves [offset, offset + size) of a stream read once from its start. Requests must come in
// non-decreasing order of offset (they may overlap); only the bytes from the latest offset on
// are kept.
class RangeReader {
 public:
  explicit RangeReader(ByteStream& stream) : stream_(stream) {}
  // The bytes, valid until the next call; nullopt when the stream ends before offset + size.
  std::optional<std::string_view> Get(std::uint64_t offset, std::uint64_t size);
  // The stream's length once Get has met its end.
  std::optional<std::uint64_t> End() const { return end_; }

 private:
  ByteStream& stream_;
  std::string buffer_;
  std::size_t begin_ = 0;     // the bytes kept begin at buffer_[begin_]
  std::uint64_t offset_ = 0;  // stream offset of buffer_[begin_]
  std::optional<std::uint64_t> end_;
};

}  // namespace lexmira
