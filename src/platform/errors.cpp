#include "platform/errors.h"

#include <cerrno>
#include <cstring>

#include "platform/unicode.h"

namespace lexmira {

namespace {

std::string Reason(int error_number) {
  if (error_number == kNotRegularFileError) return "Not a regular file";
  return std::strerror(error_number);
}

}  // namespace

std::string DisplayPath(const std::filesystem::path& path) {
#ifdef _WIN32
  return Utf16ToUtf8(path.u16string());
#else
  return path.string();
#endif
}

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

EInOutError InOutError(int error_number) {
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
