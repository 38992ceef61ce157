/*
 * Fetches an article by turning index values into a byte range, mapping an aligned view round it
 * and copying the UTF-16 text out. The index holds where each article ends, so the value before
 * gives the start, and article 0 starts at 0. The store must be open and a positive granularity
 * set before a fetch.
 */
#include "store/article_store.h"

#include "platform/errors.h"
#include "store/dic_index.h"

namespace lexmira {

namespace {

constexpr const char* kOpenFailed = "Ошибка открытия файла";
constexpr const char* kNoMapping = "Объект отображения не создан";
constexpr const char* kViewFailed = "ошибка отображения данных";

// The 32-bit difference of two values, wrapping as a 32-bit machine does.
std::int32_t Difference32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

ArticleView PlanArticleView(std::int64_t p, std::int32_t l, std::int64_t granularity,
                            std::int64_t store_size) {
  const std::int64_t g = granularity;
  ArticleView view{};
  view.offset = p >= g ? (p / g) * g : 0;
  // Two units beyond l / g cover the partial unit of l and the skipped bytes before p. With g
  // 65536, p 70000 and l 3000, the view starts at 65536, is 131072 long and skips 4464.
  const std::int64_t units = l >= g ? l / g + 2 : 2;
  view.length = units * g;
  if (p + view.length + 1000 > store_size) view.length = 0;
  view.skip = p - view.offset;
  return view;
}

void ArticleStore::OpenStore(const std::filesystem::path& path) {
  switch (map_.Open(path)) {
    case MappedFile::OpenResult::kCannotOpen:
      throw EMMFError(kOpenFailed);
    case MappedFile::OpenResult::kCannotMap:
      throw Exception(kNoMapping);
    case MappedFile::OpenResult::kOk:
      break;
  }
  // The size comes from a 32-bit query: only its low half is kept.
  store_size_ = map_.Size() & 0xFFFFFFFFLL;
}

std::u16string ArticleStore::GetArticle(std::int32_t i) const {
  const std::int64_t p = i == 0 ? 0 : index_.IntValue(i - 1);
  const std::int32_t l =
      i == 0 ? index_.IntValue(0) : Difference32(index_.IntValue(i), index_.IntValue(i - 1));
  // Must come before the planning, which divides by the granularity.
  if (granularity_ <= 0) throw Exception(kViewFailed);
  const ArticleView plan = PlanArticleView(p, l, granularity_, store_size_);
  std::optional<MappedFile::View> view = map_.MapView(plan.offset, plan.length);
  if (!view) throw Exception(kViewFailed);
  const std::int64_t begin = plan.skip + 2;
  // A negative index value can make begin negative, so both ends are tested before the cast to
  // unsigned.
  if (begin < 0 || begin >= static_cast<std::int64_t>(view->Size())) throw Exception(kViewFailed);
  std::optional<std::u16string> text = view->CopyUtf16UntilNul(static_cast<std::size_t>(begin));
  if (!text) throw Exception(kViewFailed);
  return std::move(*text);
}

void ArticleStore::CloseStore() { map_.Close(); }

}  // namespace lexmira
