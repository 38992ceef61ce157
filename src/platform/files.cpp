#include "platform/files.h"

#include <system_error>

#include "platform/errors.h"
#include "platform/unicode.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace lexmira {

bool FileExists(const std::filesystem::path& path) {
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

bool DirectoryExists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

bool CreateDir(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::create_directory(path, ec);
}

std::filesystem::path Utf8Path(std::string_view text) {
#ifdef _WIN32
  const std::u16string wide = Utf8ToUtf16(text);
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
  if (std::filesystem::create_directory(path, ec) || DirectoryExists(path)) return;
  // create_directory reports nothing when something other than a folder holds the name.
  if (!ec) ec = std::make_error_code(std::errc::file_exists);
  throw EInOutError("Cannot create folder \"" + DisplayPath(path) + "\". " + ec.message());
}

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
