// Small dictionaries on disk for tests, and a working directory of their own.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/unicode.h"
#include "store/letter_ranges.h"

namespace lexmira::testing {

struct FixtureEntry {
  std::u16string headword;
  std::u16string article;
};

// A fresh temporary folder that is the working directory while the object lives.
class TempWorkDir {
 public:
  TempWorkDir() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "lexmira-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    std::filesystem::current_path(path_);
  }
  ~TempWorkDir() {
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Writes name/name.ogl (UTF-8 with a mark) and name/name.uvs; with ranges, name/name.dvc too.
inline void WriteDictionary(const std::filesystem::path& root, const std::string& name,
                            const std::vector<FixtureEntry>& entries,
                            const std::vector<LetterRange>* ranges = nullptr) {
  std::string uvs = "\xFF\xFE";
  std::string ogl = "\xEF\xBB\xBF";
  for (const auto& e : entries) {
    for (char16_t c : e.article) {
      uvs += static_cast<char>(c & 0xFF);
      uvs += static_cast<char>(c >> 8);
    }
    ogl += Utf16ToUtf8(e.headword) + "\xE2\x80\xB0" + std::to_string(uvs.size()) + "\r\n";
    uvs += std::string(2, '\0');
  }
  const std::filesystem::path dir = root / name;
  WriteBytes(dir / (name + ".ogl"), ogl);
  WriteBytes(dir / (name + ".uvs"), uvs);
  if (ranges) {
    std::string dvc;
    for (int e = 0; e < kLetterRangeCount; ++e) {
      LetterRange r = e < static_cast<int>(ranges->size()) ? (*ranges)[e] : LetterRange{-1, -1};
      for (std::int32_t v : {r.first, r.last}) {
        auto u = static_cast<std::uint32_t>(v);
        for (int k = 0; k < 4; ++k) dvc += static_cast<char>((u >> (8 * k)) & 0xFF);
      }
    }
    WriteBytes(dir / (name + ".dvc"), dvc);
  }
}

}  // namespace lexmira::testing
