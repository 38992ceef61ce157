#include "store/article_store.h"

#include <gtest/gtest.h>

namespace lexmira {
namespace {

struct PlanCase {
  std::int64_t p;
  std::int32_t l;
  std::int64_t offset, length, skip;
};

TEST(ArticleStoreTest, PlanFollowsTheWorkedExamples) {
  const PlanCase cases[] = {
      {0, 1234, 0, 131072, 0},
      {200000, 300, 196608, 131072, 3392},
      {200000, 150000, 196608, 262144, 3392},
      {4990000, 300, 4980736, 0, 9264},
  };
  for (const auto& c : cases) {
    ArticleView v = PlanArticleView(c.p, c.l, 65536, 5000000);
    EXPECT_EQ(v.offset, c.offset) << c.p;
    EXPECT_EQ(v.length, c.length) << c.p;
    EXPECT_EQ(v.skip, c.skip) << c.p;
  }
}

}  // namespace
}  // namespace lexmira
