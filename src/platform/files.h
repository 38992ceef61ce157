// File and folder tests as the platform makes them: a folder never counts as a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace lexmira {

bool FileExists(const std::filesystem::path& path);
bool DirectoryExists(const std::filesystem::path& path);
// Creates one folder; the result tells whether it was made.
bool CreateDir(const std::filesystem::path& path);
// Makes sure the folder exists, creating it when missing; throws EInOutError naming the folder
// and the system's reason when it cannot.
void ForceFolder(const std::filesystem::path& path);

// A path named by the program's text (UTF-8), and a path's name as that text. POSIX names are
// bytes and pass unchanged; Windows names are UTF-16 and are converted, since a narrow string
// given to std::filesystem::path there is read in neither UTF-8 nor the ANSI code page.
std::filesystem::path Utf8Path(std::string_view text);
std::string PathUtf8(const std::filesystem::path& path);

// The alignment a view of a mapped file must have: the page size on POSIX, the allocation
// granularity on Windows.
std::int64_t AllocationGranularity();

}  // namespace lexmira
