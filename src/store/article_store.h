// The article store: the .uvs file mapped read-only; each fetch maps one aligned view round the
// article, copies the text out up to its U+0000 and unmaps the view.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/mapped_file.h"

namespace lexmira {

class DicIndex;

// Where the view of one fetch lies in the file. P is the offset of the two bytes before the
// article, L its length in bytes with them, G the granularity.
struct ArticleView {
  std::int64_t offset;  // A
  std::int64_t length;  // 0: to the end of the file
  std::int64_t skip;    // P - A
};
ArticleView PlanArticleView(std::int64_t p, std::int32_t l, std::int64_t granularity,
                            std::int64_t store_size);

class ArticleStore {
 public:
  explicit ArticleStore(const DicIndex& index) : index_(index) {}

  void SetGranularity(std::int64_t granularity) { granularity_ = granularity; }
  std::int64_t Granularity() const { return granularity_; }

  // Throws EMMFError "Ошибка открытия файла" when the file cannot be opened and
  // Exception "Объект отображения не создан" when it cannot be mapped (an empty file).
  void OpenStore(const std::filesystem::path& path);
  // The text of article i. Throws the index's errors, and "ошибка отображения данных" when
  // no view can be mapped or the text would begin outside it.
  std::u16string GetArticle(std::int32_t i) const;
  void CloseStore();

  bool IsOpen() const { return map_.IsOpen(); }
  std::int64_t StoreSize() const { return store_size_; }

 private:
  const DicIndex& index_;
  MappedFile map_;  // MapHandle
  std::int64_t store_size_ = 0;
  std::int64_t granularity_ = 0;
};

}  // namespace lexmira
