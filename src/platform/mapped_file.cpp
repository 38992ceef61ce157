#include "platform/mapped_file.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#endif

namespace lexmira {

namespace {

// Units from data[0] up to the first zero unit or size bytes, whichever is first.
std::size_t UnitsUntilNul(const unsigned char* data, std::size_t size) {
  const std::size_t units = size / 2;
  std::size_t i = 0;
  // Sixteen units at a time, then four: a word with no zero 16-bit lane has no U+0000 (a long
  // article is scanned at memory speed); the word that has one is looked at unit by unit below.
  constexpr std::uint64_t kLow = 0x0001000100010001u;
  constexpr std::uint64_t kHigh = 0x8000800080008000u;
  auto has_zero_lane = [&](std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, data + 2 * at, sizeof word);
    return (word - kLow) & ~word & kHigh;
  };
  for (; i + 16 <= units; i += 16) {
    if ((has_zero_lane(i) | has_zero_lane(i + 4) | has_zero_lane(i + 8) | has_zero_lane(i + 12)) !=
        0) {
      break;
    }
  }
  for (; i + 4 <= units; i += 4) {
    if (has_zero_lane(i) != 0) break;
  }
  for (; i < units; ++i) {
    if (data[2 * i] == 0 && data[2 * i + 1] == 0) return i;
  }
  return units;
}

void CopyUnits(const unsigned char* data, std::size_t units, char16_t* out) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, data, units * 2);
  } else {
    for (std::size_t i = 0; i < units; ++i) {
      out[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
  }
}

#ifndef _WIN32
// A read from a mapping whose file was cut short raises SIGBUS. Reads from views run under
// this guard, which turns that signal into a failed read; any other SIGBUS goes on as before.
// The handler reads the guard, so its stores must stay where they are written: without
// volatile and the fences the compiler drops the store before fn() as dead.
thread_local sigjmp_buf* volatile tls_guard = nullptr;
struct sigaction previous_sigbus;

void OnSigbus(int signal, siginfo_t* info, void* context) {
  if (tls_guard != nullptr) siglongjmp(*tls_guard, 1);
  if (previous_sigbus.sa_flags & SA_SIGINFO) {
    previous_sigbus.sa_sigaction(signal, info, context);
  } else if (previous_sigbus.sa_handler != SIG_IGN && previous_sigbus.sa_handler != SIG_DFL) {
    previous_sigbus.sa_handler(signal);
  } else {
    ::signal(SIGBUS, SIG_DFL);
    ::raise(SIGBUS);
  }
}

void InstallSigbusGuard() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = OnSigbus;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previous_sigbus);
  });
}

// Runs fn(); false when it was cut short by SIGBUS. fn must only read memory.
template <typename Fn>
bool GuardedRead(Fn&& fn) {
  InstallSigbusGuard();
  sigjmp_buf jump;
  if (sigsetjmp(jump, 1) != 0) {
    tls_guard = nullptr;
    return false;
  }
  tls_guard = &jump;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  fn();
  std::atomic_signal_fence(std::memory_order_seq_cst);
  tls_guard = nullptr;
  return true;
}
#else
// Windows refuses to cut short a file while a mapping of it exists, so a read from a view fails
// only when the medium does (a network share gone, a bad disk): EXCEPTION_IN_PAGE_ERROR. GCC
// has no __try to catch it, and there it ends the program as any fault does.
template <typename Fn>
bool GuardedRead(Fn&& fn) {
#ifdef _MSC_VER
  __try {
    fn();
  } __except (GetExceptionCode() == EXCEPTION_IN_PAGE_ERROR ? EXCEPTION_EXECUTE_HANDLER
                                                            : EXCEPTION_CONTINUE_SEARCH) {
    return false;
  }
#else
  fn();
#endif
  return true;
}
#endif

}  // namespace

MappedFile::View::View(View&& other) noexcept
    : base_(other.base_), base_size_(other.base_size_), data_(other.data_), size_(other.size_) {
  // A moved-from view owns nothing and reads as empty.
  other.base_ = nullptr;
  other.data_ = nullptr;
  other.size_ = 0;
}

MappedFile::View::~View() {
  if (base_ == nullptr) return;
#ifdef _WIN32
  UnmapViewOfFile(base_);
#else
  munmap(base_, base_size_);
#endif
}

std::optional<std::u16string> MappedFile::View::CopyUtf16UntilNul(std::size_t begin) const {
  if (begin >= size_) return std::u16string();
  const unsigned char* start = data_ + begin;
  const std::size_t available = size_ - begin;
  std::size_t units = 0;
  if (!GuardedRead([&] { units = UnitsUntilNul(start, available); })) return std::nullopt;
  std::u16string text;
  bool copied = false;
  if constexpr (std::endian::native == std::endian::little) {
    // Units that lie aligned, as a sound file has them, are copied as they are, into a string
    // that is not first filled with zeros.
    if (reinterpret_cast<std::uintptr_t>(start) % alignof(char16_t) == 0) {
      text.reserve(units);
      if (!GuardedRead([&] { text.assign(reinterpret_cast<const char16_t*>(start), units); })) {
        return std::nullopt;
      }
      copied = true;
    }
  }
  if (!copied) {
    text.assign(units, u'\0');
    char16_t* out = text.data();
    if (!GuardedRead([&] { CopyUnits(start, units, out); })) return std::nullopt;
  }
  return text;
}

#ifdef _WIN32

MappedFile::OpenResult MappedFile::Open(const std::filesystem::path& path) {
  Close();
  // No sharing while the file handle is open; it is closed as soon as the mapping holds the file,
  // so other programs can open the file again from then on (though not cut it short).
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return OpenResult::kCannotOpen;
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return OpenResult::kCannotOpen;
  }
  // An empty file has no mapping: CreateFileMappingW refuses it.
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  LARGE_INTEGER size{};
  const bool sized = GetFileSizeEx(file, &size) != 0;
  CloseHandle(file);
  if (mapping == nullptr) return OpenResult::kCannotMap;
  if (!sized) {
    CloseHandle(mapping);
    return OpenResult::kCannotMap;
  }
  mapping_ = mapping;
  size_ = static_cast<std::int64_t>(size.QuadPart);
  return OpenResult::kOk;
}

bool MappedFile::IsOpen() const { return mapping_ != nullptr; }

void MappedFile::Close() {
  if (mapping_ != nullptr) CloseHandle(mapping_);
  mapping_ = nullptr;
}

std::optional<MappedFile::View> MappedFile::MapView(std::int64_t offset,
                                                    std::int64_t length) const {
  if (mapping_ == nullptr || offset < 0 || length < 0 || offset >= size_) return std::nullopt;
  if (length == 0) length = size_ - offset;
  if (length > size_ - offset) return std::nullopt;
  // A view must start at a multiple of the allocation granularity. The mapping keeps the file
  // from shrinking below its size, so the range checked against size_ is still in the file.
  static const std::int64_t granularity = [] {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return static_cast<std::int64_t>(info.dwAllocationGranularity);
  }();
  const std::int64_t lead = offset % granularity;
  const std::uint64_t start = static_cast<std::uint64_t>(offset - lead);
  void* base =
      MapViewOfFile(mapping_, FILE_MAP_READ, static_cast<DWORD>(start >> 32),
                    static_cast<DWORD>(start & 0xFFFFFFFF), static_cast<SIZE_T>(length + lead));
  if (base == nullptr) return std::nullopt;
  return View(base, static_cast<std::size_t>(length + lead),
              static_cast<const unsigned char*>(base) + lead, static_cast<std::size_t>(length));
}

#else

MappedFile::OpenResult MappedFile::Open(const std::filesystem::path& path) {
  Close();
  // Only a regular file can be mapped; a FIFO in its place must not hold the open forever.
  int error = 0;
  const int fd = detail::OpenRegularFile(path, error);
  if (fd < 0) return OpenResult::kCannotOpen;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    ::close(fd);
    return OpenResult::kCannotOpen;
  }
  if (st.st_size == 0) {
    ::close(fd);
    return OpenResult::kCannotMap;
  }
  fd_ = fd;
  size_ = static_cast<std::int64_t>(st.st_size);
  return OpenResult::kOk;
}

bool MappedFile::IsOpen() const { return fd_ >= 0; }

void MappedFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::optional<MappedFile::View> MappedFile::MapView(std::int64_t offset,
                                                    std::int64_t length) const {
  if (fd_ < 0 || offset < 0 || length < 0 || offset >= size_) return std::nullopt;
  if (length == 0) length = size_ - offset;
  if (length > size_ - offset) return std::nullopt;
  // Mapping past the file's current end would fault on access: refuse a range the file lost.
  struct stat st {};
  if (fstat(fd_, &st) != 0 || offset + length > static_cast<std::int64_t>(st.st_size)) {
    return std::nullopt;
  }
  static const std::int64_t page = sysconf(_SC_PAGESIZE);
  const std::int64_t lead = offset % page;
  const auto base_size = static_cast<std::size_t>(length + lead);
  void* base = mmap(nullptr, base_size, PROT_READ, MAP_SHARED, fd_, offset - lead);
  if (base == MAP_FAILED) return std::nullopt;
  return View(base, base_size, static_cast<const unsigned char*>(base) + lead,
              static_cast<std::size_t>(length));
}

#endif

}  // namespace lexmira
