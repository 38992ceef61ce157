#include "platform/files.h"

#include <system_error>

#include "platform/errors.h"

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
