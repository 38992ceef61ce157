#include "platform/text_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/unicode.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lexmira {

namespace {

std::u16string DecodeUtf16(std::string_view bytes, bool big_endian) {
  std::u16string out(bytes.size() / 2, u'\0');
  if (big_endian == (std::endian::native == std::endian::big)) {
    std::memcpy(out.data(), bytes.data(), out.size() * 2);  // the units as they lie
    return out;
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto b0 = static_cast<unsigned char>(bytes[2 * i]);
    auto b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
    out[i] = big_endian ? static_cast<char16_t>(b0 << 8 | b1) : static_cast<char16_t>(b1 << 8 | b0);
  }
  return out;
}

bool StartsWith(std::string_view bytes, std::string_view mark) {
  return bytes.substr(0, mark.size()) == mark;
}

// By the mark, the whole text, U+0000 and all.
std::u16string DecodeWhole(std::string_view bytes) {
  if (StartsWith(bytes, "\xFF\xFE")) return DecodeUtf16(bytes.substr(2), false);
  if (StartsWith(bytes, "\xFE\xFF")) return DecodeUtf16(bytes.substr(2), true);
  if (StartsWith(bytes, "\xEF\xBB\xBF")) return Utf8ToUtf16(bytes.substr(3));
  return DecodeAnsi(bytes);
}

}  // namespace

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::string bytes;
  if (const int error = ReadRegularFile(path, bytes); error != 0) {
    throw CannotOpenFileError(path, error);
  }
  return bytes;
}

std::u16string DecodeText(std::string_view bytes) {
  std::u16string text = DecodeWhole(bytes);
  if (std::size_t nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
  return text;
}

std::u16string ReadTextFile(const std::filesystem::path& path) {
  return DecodeWhole(ReadFileBytes(path));
}

std::vector<std::u16string> SplitLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  ForEachLine(text, [&](std::size_t begin, std::size_t length) {
    lines.emplace_back(text.substr(begin, length));
  });
  return lines;
}

std::vector<std::u16string> LoadLines(const std::filesystem::path& path) {
  return SplitLines(DecodeText(ReadFileBytes(path)));
}

namespace {

constexpr std::string_view kTempInfix = ".tmp";

std::string EncodeLines(const std::vector<std::u16string>& lines) {
  // No lines, no bytes: an empty list gives an empty file.
  std::string bytes = lines.empty() ? "" : "\xEF\xBB\xBF";
  for (const auto& line : lines) {
    bytes += Utf16ToUtf8(line);
    bytes += "\r\n";
  }
  return bytes;
}

// The file a save writes: the end of a chain of symbolic links, so that the links stay.
std::filesystem::path SaveTarget(const std::filesystem::path& path) {
  std::filesystem::path target = path;
  std::error_code ec;
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(target, ec); ++hops) {
    const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec) break;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

// NAME.tmp and one to six digits: the temporary files that a save of NAME makes.
bool IsTemporaryName(std::string_view name, std::string_view file_name) {
  const std::size_t stem = file_name.size() + kTempInfix.size();
  if (name.size() <= stem || name.size() > stem + 6) return false;
  if (name.substr(0, file_name.size()) != file_name ||
      name.substr(file_name.size(), kTempInfix.size()) != kTempInfix) {
    return false;
  }
  const std::string_view digits = name.substr(stem);
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string TemporarySuffix(std::random_device& random) {
  return std::string(kTempInfix) + std::to_string(random() % 1000000);
}

#ifndef _WIN32

// Writes the bytes at the offset; 0 or the error number.
int WriteAt(int fd, std::string_view bytes, off_t offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

struct Outcome {
  int error = 0;
  // The temporary file could not be made or put in place; the file itself may still be written.
  bool try_in_place = false;
};

// A temporary file beside the target, written, flushed, given the old file's permission bits
// and renamed over it, so that a failure leaves the old file as it was.
Outcome ReplaceByRename(const std::filesystem::path& target, std::string_view bytes,
                        const struct stat* old) {
  std::random_device random;
  std::filesystem::path temp;
  int fd = -1;
  int error = 0;
  for (int attempt = 0; attempt < 8; ++attempt) {
    temp = target;
    temp += TemporarySuffix(random);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    error = fd < 0 ? errno : 0;
    if (error != EEXIST) break;
  }
  if (fd < 0) return {error, true};
  // Held until the rename: start-up removes only the temporary files that no save holds.
  ::flock(fd, LOCK_EX);
  error = WriteAt(fd, bytes, 0);
  // A file system without modes (FAT) refuses this; the text matters more.
  if (error == 0 && old != nullptr) (void)::fchmod(fd, old->st_mode & 0777);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  Outcome outcome{error, false};
  if (error == 0 && std::rename(temp.c_str(), target.c_str()) != 0) outcome = {errno, true};
  if (outcome.error != 0) ::unlink(temp.c_str());
  ::close(fd);
  return outcome;
}

// Writes the file itself. It grows first, so that a full device fails before the old text is
// touched; then the text is written over the old one, what is left of that is cut off, and the
// file is flushed. Something other than a regular file (a device, a pipe) is only written to.
int RewriteInPlace(const std::filesystem::path& target, std::string_view bytes) {
  // Non-blocking, so that a pipe with no reader fails at once instead of hanging the program.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  struct stat st {};
  int error = ::fstat(fd, &st) == 0 ? 0 : errno;
  if (error == 0 && !S_ISREG(st.st_mode)) {
    error = WriteAt(fd, bytes, 0);
  } else if (error == 0) {
    const auto old_size = static_cast<std::size_t>(st.st_size);
    if (bytes.size() > old_size) {
      error = WriteAt(fd, bytes.substr(old_size), static_cast<off_t>(old_size));
      if (error != 0) (void)::ftruncate(fd, static_cast<off_t>(old_size));
    }
    if (error == 0) error = WriteAt(fd, bytes.substr(0, old_size), 0);
    if (error == 0 && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) error = errno;
    if (error == 0 && ::fsync(fd) != 0) error = errno;
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

// Removes the file when it is a regular file that no live save holds locked.
void RemoveIfUnheld(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {};
  struct stat named {};
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
      named.st_ino == opened.st_ino) {
    ::unlink(path.c_str());
  }
  ::close(fd);
}

#endif

}  // namespace

void SaveLines(const std::filesystem::path& path, const std::vector<std::u16string>& lines) {
  const std::string bytes = EncodeLines(lines);
#ifdef _WIN32
  const std::filesystem::path target = SaveTarget(path);
  std::random_device random;
  std::filesystem::path temp = target;
  temp += TemporarySuffix(random);
  // Written through a handle of its own, flushed to the disk, then moved over the old file: the
  // replace is one rename, and the rename is on the disk when the call returns. A read-only old
  // file, or one another program holds open without sharing its deletion, is not replaced.
  HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // A folder that takes no new file may still hold a writable history: it is rewritten itself.
  const bool in_place = file == INVALID_HANDLE_VALUE;
  if (in_place) {
    file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (file == INVALID_HANDLE_VALUE) throw CannotCreateFileError(path, WindowsError{GetLastError()});
  DWORD error = 0;
  std::size_t done = 0;
  while (done < bytes.size() && error == 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) {
      error = GetLastError();
    } else if (written == 0) {
      error = ERROR_WRITE_FAULT;
    }
    done += written;
  }
  if (in_place && error == 0 && !SetEndOfFile(file)) error = GetLastError();
  if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
  if (!CloseHandle(file) && error == 0) error = GetLastError();
  if (!in_place && error == 0 &&
      !MoveFileExW(temp.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
  }
  if (error != 0) {
    if (!in_place) DeleteFileW(temp.c_str());
    throw CannotCreateFileError(path, WindowsError{error});
  }
#else
  const std::filesystem::path target = SaveTarget(path);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  int error = 0;
  if (exists && !S_ISREG(old.st_mode) && target != path) {
    // Never replace a device or a pipe that a link leads to (a history kept in /dev/null); one
    // that stands at the path itself is no history and is replaced like any old file.
    error = RewriteInPlace(target, bytes);
  } else {
    const Outcome outcome = ReplaceByRename(target, bytes, exists ? &old : nullptr);
    error = outcome.error;
    // A folder that takes no new file may still hold a writable history.
    if (outcome.try_in_place) error = RewriteInPlace(target, bytes);
  }
  if (error != 0) throw CannotCreateFileError(path, error);
#endif
}

void RemoveStaleTemporaryFiles(const std::filesystem::path& path) {
  const std::string file_name = path.filename().string();
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!IsTemporaryName(it->path().filename().string(), file_name)) continue;
    std::error_code type_ec;
    if (it->symlink_status(type_ec).type() != std::filesystem::file_type::regular) continue;
#ifdef _WIN32
    // A file that a live save holds open cannot be removed.
    std::filesystem::remove(it->path(), type_ec);
#else
    RemoveIfUnheld(it->path());
#endif
  }
}

}  // namespace lexmira
