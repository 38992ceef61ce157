// Temporary folders and byte-exact files for the platform and store tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace lexmira::test_files {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  // Draws up to 100 names with a random number below 100,000,000. Only a folder this object itself
  // created becomes path_, so two tests running at once never share one. When all the draws are
  // taken, the constructor throws.
  TempFolder() {
    const std::filesystem::path root = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const auto name = "lexmira-test-" + std::to_string(random() % 100000000);
      // false for a folder that exists already: another name then.
      if (std::filesystem::create_directory(root / name)) {
        path_ = root / name;
        return;
      }
    }
    throw std::filesystem::filesystem_error("no free temporary folder name", root,
                                            std::make_error_code(std::errc::file_exists));
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // Gives the owner's rights back first, since a test may have taken them from the folder, and
  // remove_all could then not delete what is in it. Errors put into ec are ignored, so a folder
  // that is already gone fails no test.
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
#ifdef _WIN32
    // Windows deletes no read-only file.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ec)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add, ec);
    }
#endif
    std::filesystem::remove_all(path_, ec);
  }

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Makes a folder the working directory while the object lives.
class WorkingDirectory {
 public:
  // The old directory is read before the change. If the change throws, no destructor runs, and the
  // process is still where it was.
  explicit WorkingDirectory(const std::filesystem::path& path)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;
  // Declare the object after the TempFolder it enters, so that it is destroyed first: Windows does
  // not remove a folder that is the current directory.
  ~WorkingDirectory() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
  }

 private:
  std::filesystem::path previous_;
};

// Makes missing parent folders; a bare name such as good.txt has none and skips that step. Binary
// mode keeps LF from becoming CR LF on Windows.
inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, just like an empty file.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Low byte first and no byte order mark: U+0410 becomes 10 04.
inline std::string Utf16Le(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// High byte first: U+0410 becomes 04 10.
inline std::string Utf16Be(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes += static_cast<char>(c >> 8);
    bytes += static_cast<char>(c & 0xFF);
  }
  return bytes;
}

}  // namespace lexmira::test_files
