// lexmira-lookup: the viewer's lookup from the command line, one output line per word.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/article_store.h"
#include "store/dic_index.h"
#include "store/letter_ranges.h"

namespace lexmira {

enum class LookupOutput { kLine, kArticle, kPage };

struct LookupMatch {
  std::int32_t position;
  std::u16string headword;
};

// One edition's data folder opened as the viewer opens it at start-up: letter ranges when a
// .dvc exists, the required-file test, the index and the article store.
class LookupFolder {
 public:
  // The files are FOLDER/NAME.ext, NAME being FOLDER's last path component. Throws the
  // viewer's errors, "Базы словаря не найдены" when the index or the article file is missing.
  explicit LookupFolder(const std::filesystem::path& folder);
  LookupFolder(const LookupFolder&) = delete;
  LookupFolder& operator=(const LookupFolder&) = delete;

  bool HasLetterRanges() const { return has_letter_ranges_; }
  // The viewer's lookup of an entry text: nullopt for a blank key or no match.
  std::optional<LookupMatch> Find(std::u16string_view word) const;
  // The article as stored, or the page the viewer shows for it.
  std::u16string Article(const LookupMatch& match) const;
  std::u16string Page(const LookupMatch& match) const;

 private:
  DicIndex index_;
  LetterRanges ranges_;
  bool has_letter_ranges_ = false;
  ArticleStore store_{index_};
};

// The base name of a data folder: its last component, trailing separators ignored.
std::string FolderBaseName(const std::filesystem::path& folder);

// The whole tool; args excludes the program name. Returns the exit status.
int RunLookupTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err);

}  // namespace lexmira
