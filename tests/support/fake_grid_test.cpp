#include "support/fake_grid.h"

#include "support/grid_contract.h"

namespace lexmira::testing {
namespace {

struct FakeGridTraits {
  // The fake takes its height as given; only the whole rows in view matter to the contract.
  static std::unique_ptr<Grid> Make(int visible_rows) {
    return std::make_unique<FakeGrid>(441, visible_rows);
  }
  static void ScrollTo(Grid& grid, std::int32_t top) { static_cast<FakeGrid&>(grid).ScrollTo(top); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, GridContractTest, ::testing::Types<FakeGridTraits>);

}  // namespace
}  // namespace lexmira::testing
