// The one exception hierarchy of the system; every failure carries its message text (UTF-8).
#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace lexmira {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }

 private:
  std::string message_;
};

class EConvertError : public Exception {
  using Exception::Exception;
};
class EListError : public Exception {
  using Exception::Exception;
};
class EInOutError : public Exception {
  using Exception::Exception;
};
class EFOpenError : public Exception {
  using Exception::Exception;
};
class EFCreateError : public Exception {
  using Exception::Exception;
};
// Only the article file's failure to open raises this one.
class EMMFError : public Exception {
  using Exception::Exception;
};

// The reason, beside errno's, of a path that names a FIFO, a device or a socket where a file
// was to be read: "Not a regular file".
inline constexpr int kNotRegularFileError = -1;

// "'%s' is not a valid integer value"
EConvertError InvalidIntegerError(std::u16string_view text);
// "List index out of bounds (%d)"
EListError ListIndexError(long long index);
// "Cannot open file "%s". %s", the reason taken from errno.
EFOpenError CannotOpenFileError(const std::filesystem::path& path, int error_number);
// "Cannot create file "%s". %s", the reason taken from errno.
EFCreateError CannotCreateFileError(const std::filesystem::path& path, int error_number);
// The same, the reason taken from a std::filesystem error (errno, or on Windows the system's code).
EFCreateError CannotCreateFileError(const std::filesystem::path& path,
                                    const std::error_code& error);
#ifdef _WIN32
// A Windows error code, as GetLastError returns it.
struct WindowsError {
  unsigned long code;
};
// The same with the reason the system gives for a Windows error code.
EFCreateError CannotCreateFileError(const std::filesystem::path& path, WindowsError error);
#endif
// The platform's input/output error for errno (for example "File not found").
EInOutError InOutError(int error_number);
// The input/output error of a record read past the end of a file.
EInOutError ReadBeyondEndError();

// The path as the messages show it.
std::string DisplayPath(const std::filesystem::path& path);

}  // namespace lexmira
