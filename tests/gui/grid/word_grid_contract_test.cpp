#include <QScrollBar>
#include <QTest>

#include "gui/word_grid.h"
#include "support/grid_contract.h"
#include "support/qt_support.h"

namespace lexmira::testing {
namespace {

struct WordGridTraits {
  // Shown on screen, sized so that exactly visible_rows whole rows fit inside the frame.
  static std::unique_ptr<Grid> Make(int visible_rows) {
    auto grid = std::make_unique<WordGrid>();
    grid->resize(233, visible_rows * WordGrid::kRowPitch + 2 * grid->frameWidth());
    grid->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    return grid;
  }
  static void ScrollTo(Grid& grid, std::int32_t top) {
    dynamic_cast<WordGrid&>(grid).verticalScrollBar()->setValue(top);
  }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, GridContractTest, ::testing::Types<WordGridTraits>);

}  // namespace
}  // namespace lexmira::testing
