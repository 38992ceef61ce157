// File and folder tests as the platform makes them: a folder never counts as a file.
#pragma once

#include <cstdint>
#include <filesystem>

namespace lexmira {

bool FileExists(const std::filesystem::path& path);
bool DirectoryExists(const std::filesystem::path& path);
// Creates one folder; the result tells whether it was made.
bool CreateDir(const std::filesystem::path& path);
// Makes sure the folder exists, creating it when missing; throws EInOutError naming the folder
// and the system's reason when it cannot.
void ForceFolder(const std::filesystem::path& path);

// The alignment a view of a mapped file must have: the page size on POSIX, the allocation
// granularity on Windows.
std::int64_t AllocationGranularity();

}  // namespace lexmira
