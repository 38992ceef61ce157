#include "platform/files.h"

#include <system_error>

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
