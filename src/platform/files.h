// File and folder tests as the platform makes them, and the one way files are opened for
// reading: only a regular file counts as a file, and opening one never waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace lexmira {

// A regular file is at the path (symbolic links followed). A folder, a FIFO, a device or a
// socket of that name counts as no file: reading one could wait forever or never end.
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

// Reads at most max_bytes from the start of a regular file into bytes. Anything else is refused
// before a byte is read, and a FIFO or a device is never waited on, not even when it replaced
// the file after a FileExists test. Returns 0, or an errno value: EISDIR for a folder,
// kNotRegularFileError (platform/errors.h) for the other kinds.
int ReadRegularFile(const std::filesystem::path& path, std::string& bytes,
                    std::size_t max_bytes = static_cast<std::size_t>(-1));

namespace detail {
// POSIX only: a read-only descriptor of a regular file, opened without blocking; -1 with the
// reason in error (as ReadRegularFile's) otherwise.
int OpenRegularFile(const std::filesystem::path& path, int& error);
}  // namespace detail

// The alignment a view of a mapped file must have: the page size on POSIX, the allocation
// granularity on Windows.
std::int64_t AllocationGranularity();

}  // namespace lexmira
