// Small dictionaries on disk for tests, and a working directory of their own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/unicode.h"
#include "store/letter_ranges.h"
#include "support/temp_folder.h"

namespace lexmira::testing {

struct FixtureEntry {
  std::u16string headword;
  std::u16string article;
};

// A fresh temporary folder that is the working directory while the object lives.
class TempWorkDir {
 public:
  const std::filesystem::path& Path() const { return folder_.Path(); }

 private:
  test_files::TempFolder folder_;
  test_files::WorkingDirectory working_{folder_.Path()};
};

using test_files::WriteFile;

// Writes name/name.ogl (UTF-8 with a mark) and name/name.uvs; with ranges, name/name.dvc too.
// The name is UTF-8.
inline void WriteDictionary(const std::filesystem::path& root, const std::string& name,
                            const std::vector<FixtureEntry>& entries,
                            const std::vector<LetterRange>* ranges = nullptr) {
  std::string uvs = "\xFF\xFE";
  std::string ogl = "\xEF\xBB\xBF";
  for (const auto& e : entries) {
    uvs += test_files::Utf16Le(e.article);
    ogl += Utf16ToUtf8(e.headword) + "\xE2\x80\xB0" + std::to_string(uvs.size()) + "\r\n";
    uvs += std::string(2, '\0');
  }
  const std::filesystem::path dir = root / Utf8Path(name);
  WriteFile(dir / Utf8Path(name + ".ogl"), ogl);
  WriteFile(dir / Utf8Path(name + ".uvs"), uvs);
  if (ranges) {
    std::string dvc;
    for (int e = 0; e < kLetterRangeCount; ++e) {
      LetterRange r = e < static_cast<int>(ranges->size()) ? (*ranges)[e] : LetterRange{-1, -1};
      for (std::int32_t v : {r.first, r.last}) {
        auto u = static_cast<std::uint32_t>(v);
        for (int k = 0; k < 4; ++k) dvc += static_cast<char>((u >> (8 * k)) & 0xFF);
      }
    }
    WriteFile(dir / Utf8Path(name + ".dvc"), dvc);
  }
}

}  // namespace lexmira::testing
