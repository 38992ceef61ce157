/*
 * Drives a WordList against a fake grid and a generated index, and checks which rows it fills and
 * which selection events reach the handler. FillAllWords puts the whole index into the grid, and
 * CenterRow then selects a row and brings its surroundings into view; ShowWindowAt fills in only a
 * stretch around its target, so grid rows and index positions can differ. Either way the handler
 * hears of the target alone, and it must be attached again afterwards, even when it throws. Init
 * builds the grid and the list, so a fixture test calls it first.
 */
#include "lookup/word_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/unicode.h"
#include "store/dic_index.h"
#include "support/fake_grid.h"

namespace lexmira {
namespace {

using testing::FakeGrid;

// The offset keeps the words equally long (W100000, W100001 and so on), so text order and index
// order agree.
std::u16string Word(int i) { return Utf8ToUtf16("W" + std::to_string(100000 + i)); }

DicIndex MakeIndex(int count) {
  std::u16string text;
  // Each line holds a headword, the sign ‰ and a 2. The line end after the last word adds no
  // further headword.
  for (int i = 0; i < count; ++i) text += Word(i) + u"\u20302\r\n";
  DicIndex index;
  index.LoadText(text);
  return index;
}

class WordListTest : public ::testing::Test {
 protected:
  void Init(int count, int height = 441) {
    index_ = MakeIndex(count);
    grid_ = std::make_unique<FakeGrid>(height);
    list_ = std::make_unique<WordList>(*grid_, index_);
    list_->SetSelectHandler([this](std::int32_t row) {
      events_.push_back(row);
      // Read while the handler runs, so a test can tell whether the event came before the grid
      // changed its row.
      row_during_event_.push_back(grid_->Row());
    });
  }
  DicIndex index_;
  // Declared before list_, so it is destroyed after the list that works on it.
  std::unique_ptr<FakeGrid> grid_;
  std::unique_ptr<WordList> list_;
  std::vector<std::int32_t> events_;
  std::vector<std::int32_t> row_during_event_;
};

TEST_F(WordListTest, FillAllWordsWritesEveryHeadwordWithoutEvents) {
  Init(5);
  list_->FillAllWords();
  EXPECT_EQ(grid_->RowCount(), 5);
  EXPECT_EQ(grid_->Cell(4), Word(4));
  EXPECT_TRUE(events_.empty());
}

TEST_F(WordListTest, EmptyIndexLeavesOneEmptyRowAndSelectsNothing) {
  Init(0);
  list_->FillAllWords();
  EXPECT_EQ(grid_->RowCount(), 1);
  EXPECT_EQ(grid_->Cell(0), u"");
  list_->ShowWindowAt(0);
  EXPECT_EQ(grid_->RowCount(), 1);
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(grid_->OnSelectCell());
}

struct CenterCase {
  int target;
  std::int32_t top;  // first visible row afterwards, from a list at the top
};

class CenterRowTest : public WordListTest, public ::testing::WithParamInterface<CenterCase> {};

// For target 50 the rows down to 50 + 9 = 59 must show; with row 59 as the last of 23, row 37 is
// at the top. Target 5 needs row 14, which is in view already, so the top stays 0. For 99 the
// lower end is cut to the last row: 99 - 22 = 77.
TEST_P(CenterRowTest, OneEventForTheTargetBeforeTheMoveAndTargetInView) {
  Init(100);
  list_->FillAllWords();
  const CenterCase c = GetParam();
  list_->CenterRow(c.target);
  EXPECT_EQ(events_, std::vector<std::int32_t>{c.target});
  EXPECT_EQ(row_during_event_, std::vector<std::int32_t>{0});
  EXPECT_EQ(grid_->Row(), c.target);
  EXPECT_EQ(grid_->TopRow(), c.top);
  EXPECT_TRUE(grid_->OnSelectCell());
}

// Design size: estimate 441 / 24 = 18, half 9; 23 whole rows in view.
INSTANTIATE_TEST_SUITE_P(Rows, CenterRowTest,
                         ::testing::Values(CenterCase{50, 50 + 9 - 22}, CenterCase{5, 0},
                                           CenterCase{99, 77}, CenterCase{20, 29 - 22}));

// The row does not change, so there is no event, yet rows 41 to 59 must come back into view.
TEST_F(WordListTest, CenterRowOnTheCurrentRowRaisesNoEventButScrollsItBack) {
  Init(100);
  list_->FillAllWords();
  list_->CenterRow(50);
  events_.clear();
  grid_->ScrollTo(0);
  list_->CenterRow(50);
  EXPECT_TRUE(events_.empty());
  EXPECT_LE(grid_->TopRow(), 50 - 9);
  EXPECT_GE(grid_->TopRow() + grid_->VisibleRowCount() - 1, 50 + 9);
}

struct WindowCase {
  int count;
  int target;
  std::int32_t rows;        // RowCount afterwards
  std::int32_t target_row;  // WindowTargetRow
};

class ShowWindowAtTest : public WordListTest, public ::testing::WithParamInterface<WindowCase> {};

// The window runs from max(0, target - 400) up to, but not including, min(count, target + 400).
// Target 999 of 1000 gives positions 599 to 999, which is 401 rows with the target in row 400;
// target 0 gives 0 to 399.
TEST_P(ShowWindowAtTest, WindowBoundsAndOneRealSelectionOfTheTarget) {
  const WindowCase c = GetParam();
  Init(c.count);
  list_->ShowWindowAt(c.target);
  EXPECT_EQ(grid_->RowCount(), c.rows);
  EXPECT_EQ(list_->WindowTarget(), c.target);
  EXPECT_EQ(list_->WindowTargetRow(), c.target_row);
  EXPECT_EQ(grid_->Row(), c.target_row);
  EXPECT_EQ(events_, std::vector<std::int32_t>{c.target_row});
  EXPECT_EQ(grid_->Cell(c.target_row), Word(c.target));
  // Row 0 maps to the window's first index position: 1 for target 401, 0 while the target is at
  // most 400.
  EXPECT_EQ(list_->WindowPositionOfRow(0), c.target - c.target_row);
  EXPECT_TRUE(grid_->OnSelectCell());
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ShowWindowAtTest,
    ::testing::Values(WindowCase{1000, 0, 400, 0}, WindowCase{1000, 400, 800, 400},
                      WindowCase{1000, 401, 800, 400}, WindowCase{1000, 999, 401, 400},
                      WindowCase{1000, 700, 700, 400}, WindowCase{1000, 600, 800, 400},
                      WindowCase{1, 0, 1, 0}, WindowCase{10, 9, 10, 9}, WindowCase{10, 3, 10, 3},
                      WindowCase{400, 399, 400, 399}));

TEST_F(WordListTest, ShowWindowAtTheLastHeadwordUsesAndRemovesATemporaryRow) {
  Init(10);
  std::vector<std::int32_t> counts;
  list_->SetSelectHandler([&](std::int32_t row) {
    events_.push_back(row);
    counts.push_back(grid_->RowCount());
  });
  list_->ShowWindowAt(9);
  EXPECT_EQ(events_, std::vector<std::int32_t>{9});
  EXPECT_EQ(counts, std::vector<std::int32_t>{11});  // raised from the temporary row
  EXPECT_EQ(grid_->RowCount(), 10);
  EXPECT_EQ(grid_->Row(), 9);
}

// Unlike CenterRow, this must raise the event even when the target's row is current already.
TEST_F(WordListTest, ShowWindowAtTheCurrentTargetSelectsItAgain) {
  Init(1000);
  list_->ShowWindowAt(500);
  list_->ShowWindowAt(500);
  EXPECT_EQ(events_, (std::vector<std::int32_t>{400, 400}));
}

TEST_F(WordListTest, ShowWindowAtShowsTheSweepInView) {
  Init(1000);
  list_->ShowWindowAt(500);
  EXPECT_LE(grid_->TopRow(), 400 - 9);
  EXPECT_GE(grid_->TopRow() + grid_->VisibleRowCount() - 1, 400 + 9);
}

TEST_F(WordListTest, ShowWindowAtDoesNothingWhenTwoRowsOrFewerFit) {
  Init(1000, 71);  // 71 / 24 = 2
  list_->ShowWindowAt(500);
  EXPECT_EQ(grid_->RowCount(), 1);
  EXPECT_EQ(list_->WindowTarget(), 0);
  EXPECT_TRUE(events_.empty());
}

TEST_F(WordListTest, HandlerIsReattachedWhenTheSelectionThrows) {
  Init(1000);
  // Target 999 is the last headword, so the temporary row is in the grid when the handler throws.
  list_->SetSelectHandler([](std::int32_t) { throw Exception("ошибка отображения данных"); });
  EXPECT_THROW(list_->ShowWindowAt(999), Exception);
  EXPECT_TRUE(grid_->OnSelectCell());
  EXPECT_EQ(grid_->RowCount(), 401);  // the temporary row is gone again
  // The second throw shows that the handler put back is this one and that it still gets called.
  EXPECT_THROW(list_->ShowWindowAt(10), Exception);
  EXPECT_TRUE(grid_->OnSelectCell());
  list_->FillAllWords();
  EXPECT_THROW(list_->CenterRow(5), Exception);
  EXPECT_TRUE(grid_->OnSelectCell());
}

TEST(MoveListRowTest, MovesStopAtBothEnds) {
  testing::FakeGrid grid;
  grid.SetRowCount(3);
  std::vector<std::int32_t> events;
  grid.SetOnSelectCell([&](std::int32_t row) { events.push_back(row); });
  // The grid starts in row 0, so this move has nowhere to go, and neither has the last one from
  // row 2. Both raise no event, which leaves 1 and 2.
  MoveListRow(grid, ListMove::kPrevious);
  MoveListRow(grid, ListMove::kNext);
  MoveListRow(grid, ListMove::kNext);
  MoveListRow(grid, ListMove::kNext);
  EXPECT_EQ(events, (std::vector<std::int32_t>{1, 2}));
  // A fresh grid has one row, which is first and last at once.
  testing::FakeGrid single;
  MoveListRow(single, ListMove::kNext);
  EXPECT_EQ(single.Row(), 0);
}

}  // namespace
}  // namespace lexmira
