/*
 * Wraps std::filesystem and the system's file calls, so that an ordinary failure reaches the
 * caller as false, an errno value or, from ForceFolder, an exception. Reading has one body per
 * platform, both returning 0 or an errno value: Windows works on a handle and translates the
 * system's codes, while POSIX takes its descriptor from detail::OpenRegularFile. That descriptor
 * belongs to whoever asked for it and must be closed there.
 */
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/errors.h"
#include "platform/unicode.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lexmira {

bool FileExists(const std::filesystem::path& path) {
  std::error_code ec;
  // With the error_code overload a path that cannot be examined gives false instead of an
  // exception.
  return std::filesystem::is_regular_file(path, ec);
}

bool DirectoryExists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

bool CreateDir(const std::filesystem::path& path) {
  std::error_code ec;
  // False also when the folder is already there, and when its parent is missing.
  return std::filesystem::create_directory(path, ec);
}

std::filesystem::path Utf8Path(std::string_view text) {
#ifdef _WIN32
  const std::u16string wide = Utf8ToUtf16(text);
  // wchar_t has 16 bits here, so units are carried over one for one and surrogate pairs stay
  // intact.
  return std::filesystem::path(std::wstring(wide.begin(), wide.end()));
#else
  return std::filesystem::path(std::string(text));
#endif
}

std::string PathUtf8(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::wstring& wide = path.native();
  return Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
#else
  return path.string();
#endif
}

void ForceFolder(const std::filesystem::path& path) {
  std::error_code ec;
  // A false result alone does not mean failure: it is also what an existing folder gives, so the
  // second test decides.
  if (std::filesystem::create_directory(path, ec) || DirectoryExists(path)) return;
  // create_directory reports nothing when something other than a folder holds the name.
  if (!ec) ec = std::make_error_code(std::errc::file_exists);
  throw EInOutError("Cannot create folder \"" + DisplayPath(path) + "\". " + ec.message());
}
#ifdef _WIN32

namespace {

int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    default:
      // Unlisted codes must still give a nonzero value, since 0 means success.
      return EIO;
  }
}

}  // namespace

int ReadRegularFile(const std::filesystem::path& path, std::string& bytes, std::size_t max_bytes) {
  bytes.clear();
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // Asked first because CreateFileW, with these flags, refuses a folder as access denied, which
  // would come out as EACCES instead of EISDIR.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return EISDIR;
  }
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ErrnoOf(GetLastError());
  int error = 0;
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK) {
    error = kNotRegularFileError;
  } else if (!GetFileSizeEx(file, &size)) {
    error = ErrnoOf(GetLastError());
  } else {
    bytes.resize(std::min<std::size_t>(max_bytes, static_cast<std::size_t>(size.QuadPart)));
    std::size_t done = 0;
    while (done < bytes.size()) {
      // ReadFile counts in a DWORD, so a large file goes in pieces of at most 1 GiB: 2.5 GiB takes
      // at least three reads.
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 30));
      DWORD got = 0;
      if (!ReadFile(file, bytes.data() + done, chunk, &got, nullptr)) {
        error = ErrnoOf(GetLastError());
        break;
      }
      // The file ended before the size taken above; the resize after the loop drops the unfilled
      // rest.
      if (got == 0) break;
      done += got;
    }
    bytes.resize(done);
  }
  CloseHandle(file);
  return error;
}

int detail::OpenRegularFile(const std::filesystem::path&, int& error) {
  error = ENOSYS;
  return -1;
}

#else

namespace {

int KindError(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return 0;
  return S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFileError;
}

}  // namespace

int detail::OpenRegularFile(const std::filesystem::path& path, int& error) {
  // The kind is tested before the open, so a device is never opened at all, and again on what
  // was opened, since the path may have changed in between. O_NONBLOCK keeps the open of a FIFO
  // from waiting for a writer.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = errno;
    return -1;
  }
  if ((error = KindError(st)) != 0) return -1;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if ((error = KindError(st)) == 0) {
    // The kind is now known, so the flag is taken off again; should that fail, the descriptor is
    // returned all the same.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
  }
  ::close(fd);
  return -1;
}

int ReadRegularFile(const std::filesystem::path& path, std::string& bytes, std::size_t max_bytes) {
  bytes.clear();
  int error = 0;
  const int fd = detail::OpenRegularFile(path, error);
  if (fd < 0) return error;
  struct stat st {};
  // Only a first guess for the buffer: a failed fstat or a size of 0 leaves everything to the
  // small steps below.
  const std::size_t size =
      ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  bytes.resize(std::min(max_bytes, size));
  std::size_t done = 0;
  // Up to the size the file had when opened, then on in small steps while there is more (a file
  // that grew, or one that tells no size).
  char more[65536];
  // With max_bytes 100 and a file grown from 40 to 50 bytes, 40 go straight into bytes, the next
  // read asks for 60 through more and gets 10, and a read of 0 ends the loop.
  while (done < max_bytes) {
    const bool into_bytes = done < bytes.size();
    char* at = into_bytes ? bytes.data() + done : more;
    const std::size_t want =
        into_bytes ? bytes.size() - done : std::min(sizeof more, max_bytes - done);
    const ssize_t got = ::read(fd, at, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
      break;
    }
    if (got == 0) break;
    if (!into_bytes) {
      bytes.resize(done);
      bytes.append(more, static_cast<std::size_t>(got));
    }
    done += static_cast<std::size_t>(got);
  }
  // Cuts the zeros left by an early end; after an error, the bytes read before it remain.
  bytes.resize(done);
  ::close(fd);
  return error;
}

#endif

std::int64_t AllocationGranularity() {
#ifdef _WIN32
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return static_cast<std::int64_t>(info.dwAllocationGranularity);
#else
  return static_cast<std::int64_t>(sysconf(_SC_PAGESIZE));
#endif
}

}  // namespace lexmira
