// Dictionary: one edition's data set (DicIndex, LetterRanges, HasLetterRanges, the article
// store), found as DicName/DicName.ext relative to the working directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "store/article_store.h"
#include "store/dic_index.h"
#include "store/letter_ranges.h"

namespace lexmira {

inline constexpr std::string_view kIndexExt = ".ogl";
inline constexpr std::string_view kArticlesExt = ".uvs";
inline constexpr std::string_view kRangesExt = ".dvc";

// DicName, the separator, DicName again and the extension.
std::filesystem::path DataFilePath(std::string_view dic_name, std::string_view ext);

class Dictionary {
 public:
  explicit Dictionary(std::string dic_name = {});
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;

  const std::string& DicName() const { return dic_name_; }
  void SetDicName(std::string dic_name) { dic_name_ = std::move(dic_name); }
  std::filesystem::path Path(std::string_view ext) const { return DataFilePath(dic_name_, ext); }

  // Sets HasLetterRanges when a .dvc file exists; it is never reset.
  bool DetectLetterRanges();
  void ReadLetterRanges();
  // Both required files exist; the article file is tested only when the index exists.
  bool RequiredFilesExist() const;
  void LoadIndex() { index_.Load(Path(kIndexExt)); }
  void OpenStore() { store_.OpenStore(Path(kArticlesExt)); }
  void SetGranularity(std::int64_t g) { store_.SetGranularity(g); }
  std::u16string GetArticle(std::int32_t i) const { return store_.GetArticle(i); }
  void FreeIndex() { index_.Clear(); }
  void CloseStore() { store_.CloseStore(); }

  const DicIndex& Index() const { return index_; }
  DicIndex& Index() { return index_; }
  const LetterRanges& Ranges() const { return ranges_; }
  LetterRanges& Ranges() { return ranges_; }
  bool HasLetterRanges() const { return has_letter_ranges_; }
  void SetHasLetterRanges() { has_letter_ranges_ = true; }
  const ArticleStore& Store() const { return store_; }

 private:
  std::string dic_name_;
  DicIndex index_;
  LetterRanges ranges_;
  bool has_letter_ranges_ = false;
  ArticleStore store_{index_};
};

}  // namespace lexmira
