// Dictionary: one edition's data set (DicIndex, LetterRanges, HasLetterRanges, the article
// store), found as DicName/DicName.ext relative to the working directory, or as FOLDER/NAME.ext
// for a data folder named by path.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "store/article_store.h"
#include "store/dic_index.h"
#include "store/letter_ranges.h"

namespace lexmira {

inline constexpr std::string_view kIndexExt = ".ogl";
inline constexpr std::string_view kArticlesExt = ".uvs";
inline constexpr std::string_view kRangesExt = ".dvc";

// "Базы словаря не найдены": a required data file is missing.
inline constexpr std::string_view kDataMissing = "Базы словаря не найдены";

// DicName, the separator, DicName again and the extension.
std::filesystem::path DataFilePath(std::string_view dic_name, std::string_view ext);

// The base name of a data folder named by path (UTF-8): its last component, trailing separators
// ignored; "." and ".." stand for the folder they name. Empty for a file system root.
std::string DataFolderName(const std::filesystem::path& folder);

class Dictionary {
 public:
  // The viewer's data: DicName/DicName.ext.
  explicit Dictionary(std::string dic_name = {});
  // Any data folder: FOLDER/NAME.ext.
  Dictionary(std::filesystem::path folder, std::string name);
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;

  const std::string& DicName() const { return dic_name_; }
  void SetDicName(std::string dic_name);
  std::filesystem::path Path(std::string_view ext) const {
    return folder_ / Utf8Path(dic_name_ + std::string(ext));
  }

  // Opening the data as the viewer's start-up does, in two halves so that the viewer's own
  // steps can stand between them. First the letter ranges (HasLetterRanges when a .dvc exists,
  // then the table read), then the required-file test: false when the index or the article
  // file is missing. Throws the range table's errors.
  bool FindDataFiles();
  // Then the index and the article store, with the system's granularity unless one was set.
  void LoadData();

  // Sets HasLetterRanges when a .dvc file exists; it is never reset.
  bool DetectLetterRanges();
  void ReadLetterRanges();
  // Both required files exist; the article file is tested only when the index exists.
  bool RequiredFilesExist() const;
  // The index, or the one read ahead, or the error that reading it ahead met.
  void LoadIndex();
  // Reads the index now, ahead of its own step, so that it loads while something else waits
  // (the viewer's first document). Raises nothing: LoadIndex takes the lines, or raises what
  // this read met, at its own place.
  void ReadIndexAhead();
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
  std::filesystem::path folder_;
  DicIndex index_;
  std::optional<DicIndex> index_ahead_;
  std::exception_ptr index_ahead_error_;
  LetterRanges ranges_;
  bool has_letter_ranges_ = false;
  ArticleStore store_{index_};
};

// A data folder named by path (NAME being DataFolderName(FOLDER)) opened as the viewer opens
// its own. Throws kDataMissing when the name is empty
// or a required file is missing, and the store's and the index's errors.
std::unique_ptr<Dictionary> OpenDataFolder(const std::filesystem::path& folder);

}  // namespace lexmira
