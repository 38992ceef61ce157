/*
 * Builds the exception objects for failures but throws none itself; the caller does that. The file
 * errors join a fixed opening, the path as UTF-8 and a reason. The reason comes from an errno
 * value or, on Windows, from a system error code. The two number spaces overlap, so WindowsError
 * is a type of its own and overload resolution picks the right lookup.
 */
#include "platform/errors.h"

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/unicode.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace lexmira {

namespace {

std::string Reason(int error_number) {
  // This value is not an errno, so it has to be caught before strerror sees it.
  if (error_number == kNotRegularFileError) return "Not a regular file";
  return std::strerror(error_number);
}

#ifdef _WIN32
// The system's own text for the code, in the user's language, without its closing line break.
std::string Reason(WindowsError error) {
  wchar_t* text = nullptr;
  // On failure this returns 0 and text stays null, so reason is empty and code 5 would read
  // "System error 5".
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error.code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string reason(text, text + n);
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text, and the caller must release
  // it with LocalFree.
  LocalFree(text);
  while (!reason.empty() && reason.back() <= u' ') reason.pop_back();
  if (reason.empty()) return "System error " + std::to_string(error.code);
  return Utf16ToUtf8(reason);
}
#endif

}  // namespace

std::string DisplayPath(const std::filesystem::path& path) { return PathUtf8(path); }

EConvertError InvalidIntegerError(std::u16string_view text) {
  return EConvertError("'" + Utf16ToUtf8(text) + "' is not a valid integer value");
}

EListError ListIndexError(long long index) {
  return EListError("List index out of bounds (" + std::to_string(index) + ")");
}

EFOpenError CannotOpenFileError(const std::filesystem::path& path, int error_number) {
  return EFOpenError("Cannot open file \"" + DisplayPath(path) + "\". " + Reason(error_number));
}

EFCreateError CannotCreateFileError(const std::filesystem::path& path, int error_number) {
  return EFCreateError("Cannot create file \"" + DisplayPath(path) + "\". " + Reason(error_number));
}

EFCreateError CannotCreateFileError(const std::filesystem::path& path,
                                    const std::error_code& error) {
#ifdef _WIN32
  // On Windows the system category holds Windows codes, which strerror would misread as errno
  // values. Other categories fall through and are treated as errno.
  if (error.category() == std::system_category()) {
    return CannotCreateFileError(path, WindowsError{static_cast<unsigned long>(error.value())});
  }
#endif
  return CannotCreateFileError(path, error.value());
}

#ifdef _WIN32
EFCreateError CannotCreateFileError(const std::filesystem::path& path, WindowsError error) {
  return EFCreateError("Cannot create file \"" + DisplayPath(path) + "\". " + Reason(error));
}
#endif

EInOutError InOutError(int error_number) {
  // Only these cases have fixed texts; other numbers go through Reason, so kNotRegularFileError
  // works here too.
  switch (error_number) {
    case ENOENT:
      return EInOutError("File not found");
    case EACCES:
    case EPERM:
      return EInOutError("Access denied");
    default:
      return EInOutError(Reason(error_number));
  }
}

EInOutError ReadBeyondEndError() { return EInOutError("Read beyond end of file"); }

}  // namespace lexmira
