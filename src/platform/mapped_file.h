// A read-only mapping of a whole file, with views mapped at any offset and always unmapped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace lexmira {

class MappedFile {
 public:
  enum class OpenResult { kOk, kCannotOpen, kCannotMap };

  class View {
   public:
    View(View&& other) noexcept;
    View& operator=(View&&) = delete;
    View(const View&) = delete;
    ~View();

    std::size_t Size() const { return size_; }
    // The UTF-16LE code units from byte begin up to the first U+0000 or the view's end, whichever
    // comes first; nullopt when the file's pages vanished under the view (a truncated file).
    std::optional<std::u16string> CopyUtf16UntilNul(std::size_t begin) const;

   private:
    friend class MappedFile;
    View(void* base, std::size_t base_size, const unsigned char* data, std::size_t size)
        : base_(base), base_size_(base_size), data_(data), size_(size) {}

    void* base_;
    std::size_t base_size_;
    const unsigned char* data_;
    std::size_t size_;
  };

  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile() { Close(); }

  // Opens the file for reading and maps it whole; an empty file cannot be mapped.
  OpenResult Open(const std::filesystem::path& path);
  bool IsOpen() const;
  void Close();
  // The file's size when it was mapped.
  std::int64_t Size() const { return size_; }

  // A view of [offset, offset + length), length 0 meaning to the end of the mapping. nullopt
  // when nothing is open or the range is not inside the mapping or the file as it is now.
  std::optional<View> MapView(std::int64_t offset, std::int64_t length) const;

 private:
#ifdef _WIN32
  void* mapping_ = nullptr;
#else
  int fd_ = -1;
#endif
  std::int64_t size_ = 0;
};

}  // namespace lexmira
