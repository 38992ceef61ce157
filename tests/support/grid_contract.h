// What the word list relies on of any Grid, as one typed test suite. An implementation
// instantiates it with a traits type that has
//   static std::unique_ptr<lexmira::Grid> Make(int visible_rows);  // whole rows in view
//   static void ScrollTo(lexmira::Grid& grid, std::int32_t top);    // as the user's scroll bar
// INSTANTIATE_TYPED_TEST_SUITE_P(Name, GridContractTest, ::testing::Types<Traits>);
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ports/grid.h"
#include "support/error_matchers.h"

namespace lexmira::testing {

// One selection event as the handler saw it: the row it was given and the grid's state then.
struct SeenSelect {
  std::int32_t row;
  std::int32_t row_while_raised;
  std::int32_t top_while_raised;
  bool operator==(const SeenSelect&) const = default;
};

inline void PrintTo(const SeenSelect& seen, std::ostream* out) {
  *out << "{row " << seen.row << ", Row() " << seen.row_while_raised << ", TopRow() "
       << seen.top_while_raised << "}";
}

template <typename Traits>
class GridContractTest : public ::testing::Test {
 protected:
  static constexpr int kVisible = 5;

  void SetUp() override { grid_ = Traits::Make(kVisible); }

  Grid& grid() { return *grid_; }

  // Rows "r0", "r1", ... and a handler that records every event.
  void Fill(std::int32_t count) {
    grid().SetRowCount(count);
    for (std::int32_t r = 0; r < count; ++r) grid().SetCell(r, Text(r));
    Watch();
  }
  void Watch() {
    grid().SetOnSelectCell([this](std::int32_t row) {
      seen_.push_back({row, grid().Row(), grid().TopRow()});
    });
  }
  static std::u16string Text(std::int32_t row) {
    std::u16string text = u"r";
    for (char c : std::to_string(row)) text.push_back(static_cast<char16_t>(c));
    return text;
  }
  // Moves with the handler detached, so that a test starts from a known place.
  void Place(std::int32_t row) {
    auto handler = grid().OnSelectCell();
    grid().SetOnSelectCell(nullptr);
    grid().SetRow(row);
    grid().SetOnSelectCell(handler);
  }

  std::unique_ptr<Grid> grid_;
  std::vector<SeenSelect> seen_;
};

TYPED_TEST_SUITE_P(GridContractTest);

TYPED_TEST_P(GridContractTest, StartsWithOneEmptyCurrentRow) {
  EXPECT_EQ(this->grid().RowCount(), 1);
  EXPECT_EQ(this->grid().Row(), 0);
  EXPECT_EQ(this->grid().TopRow(), 0);
  EXPECT_EQ(this->grid().Cell(0), u"");
  EXPECT_EQ(this->grid().VisibleRowCount(), this->kVisible);
  EXPECT_EQ(this->grid().DefaultRowHeight(), 24);
}

TYPED_TEST_P(GridContractTest, RowCountNeverBelowOne) {
  for (std::int32_t count : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
    this->Fill(3);
    this->grid().SetRowCount(count);
    EXPECT_EQ(this->grid().RowCount(), 1) << count;
    EXPECT_EQ(this->grid().Cell(0), u"r0") << count;
  }
}

TYPED_TEST_P(GridContractTest, SameRowCountChangesNothing) {
  this->Fill(50);
  this->Place(30);
  TypeParam::ScrollTo(this->grid(), 40);
  this->grid().SetRowCount(50);
  EXPECT_EQ(this->grid().Row(), 30);
  EXPECT_EQ(this->grid().TopRow(), 40);
  EXPECT_EQ(this->grid().Cell(49), u"r49");
  EXPECT_TRUE(this->seen_.empty());
}

TYPED_TEST_P(GridContractTest, GrowingKeepsRowsAndAddsEmptyOnes) {
  this->Fill(4);
  this->grid().SetRowCount(2);
  this->grid().SetRowCount(6);
  EXPECT_EQ(this->grid().Cell(1), u"r1");
  for (std::int32_t r = 2; r < 6; ++r) EXPECT_EQ(this->grid().Cell(r), u"") << r;
}

TYPED_TEST_P(GridContractTest, ShrinkingPastCurrentRowMovesItWithoutEvent) {
  this->Fill(100);
  this->Place(90);
  this->grid().SetRowCount(20);
  EXPECT_EQ(this->grid().Row(), 19);
  EXPECT_LE(this->grid().TopRow(), 20 - this->kVisible);
  EXPECT_EQ(this->grid().Cell(19), u"r19");
  EXPECT_TRUE(this->seen_.empty());
  // The moved row is the current one from then on: setting it again raises nothing.
  this->grid().SetRow(19);
  EXPECT_TRUE(this->seen_.empty());
}

TYPED_TEST_P(GridContractTest, MoveRaisesEventBeforeTheMove) {
  this->Fill(100);
  this->grid().SetRow(50);
  this->grid().SetRow(49);
  EXPECT_EQ(this->seen_, (std::vector<SeenSelect>{{50, 0, 0}, {49, 50, 46}}));
  EXPECT_EQ(this->grid().Row(), 49);
}

TYPED_TEST_P(GridContractTest, CurrentRowRaisesNothingAndDoesNotScroll) {
  this->Fill(100);
  this->Place(10);
  TypeParam::ScrollTo(this->grid(), 60);
  this->grid().SetRow(10);
  EXPECT_TRUE(this->seen_.empty());
  EXPECT_EQ(this->grid().Row(), 10);
  EXPECT_EQ(this->grid().TopRow(), 60);
}

TYPED_TEST_P(GridContractTest, DetachedHandlerHearsNothingUntilReattached) {
  this->Fill(10);
  auto handler = this->grid().OnSelectCell();
  this->grid().SetOnSelectCell(nullptr);
  this->grid().SetRow(3);
  this->grid().SetRow(4);
  EXPECT_TRUE(this->seen_.empty());
  EXPECT_EQ(this->grid().Row(), 4);
  this->grid().SetOnSelectCell(handler);
  this->grid().SetRow(3);
  EXPECT_EQ(this->seen_, (std::vector<SeenSelect>{{3, 4, 0}}));
}

TYPED_TEST_P(GridContractTest, ThrowingHandlerLeavesRowAndView) {
  this->Fill(100);
  this->Place(2);
  this->grid().SetOnSelectCell([](std::int32_t) { throw Exception("статья недоступна"); });
  EXPECT_THROW(this->grid().SetRow(80), Exception);
  EXPECT_EQ(this->grid().Row(), 2);
  EXPECT_EQ(this->grid().TopRow(), 0);
  // The same row can be tried again: the refused move left nothing half done.
  this->Watch();
  this->grid().SetRow(80);
  EXPECT_EQ(this->seen_, (std::vector<SeenSelect>{{80, 2, 0}}));
}

TYPED_TEST_P(GridContractTest, RowOutsideRangeThrowsWithoutEvent) {
  this->Fill(10);
  this->Place(4);
  for (std::int32_t row : {-1, 10, 11, std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max()}) {
    EXPECT_THAT([&] { this->grid().SetRow(row); },
                ThrowsMessage<EGridError>(StrEq("Grid index out of range")))
        << row;
    EXPECT_EQ(this->grid().Row(), 4) << row;
  }
  EXPECT_TRUE(this->seen_.empty());
}

TYPED_TEST_P(GridContractTest, ScrollsByTheLeastAmount) {
  struct Case {
    std::int32_t top_before;
    std::int32_t row;
    std::int32_t top_after;
  };
  // Five whole rows in view; the view starts at top_before with the current row 0 or in view.
  const Case cases[] = {
      {0, 4, 0},     // last whole row: no scroll
      {0, 5, 1},     // one below: it becomes the last whole row
      {0, 57, 53},   // far below
      {20, 20, 20},  // first row of the view: no scroll
      {20, 22, 20},  // middle
      {20, 19, 19},  // one above: it becomes the first row
      {20, 3, 3},    // far above
      {20, 99, 95},  // the last row of the list
      {20, 0, 0},    // the first row of the list
  };
  for (const Case& c : cases) {
    this->Fill(100);
    this->Place(c.top_before == 0 ? 1 : c.top_before + 1);
    TypeParam::ScrollTo(this->grid(), c.top_before);
    ASSERT_EQ(this->grid().TopRow(), c.top_before);
    this->grid().SetRow(c.row);
    EXPECT_EQ(this->grid().Row(), c.row) << c.top_before << " -> " << c.row;
    EXPECT_EQ(this->grid().TopRow(), c.top_after) << c.top_before << " -> " << c.row;
  }
}

TYPED_TEST_P(GridContractTest, ShortListNeverScrolls) {
  this->Fill(3);
  this->grid().SetRow(2);
  this->grid().SetRow(0);
  this->grid().SetRow(2);
  EXPECT_EQ(this->grid().TopRow(), 0);
}

TYPED_TEST_P(GridContractTest, WritingCellsRaisesNothingAndMovesNothing) {
  this->Fill(30);
  this->Place(12);
  const std::int32_t top = this->grid().TopRow();
  this->grid().SetCell(12, u"дом");
  std::vector<std::int32_t> asked;
  this->grid().SetCells(10, 5, [&asked](std::int32_t row) -> std::u16string_view {
    asked.push_back(row);
    return row % 2 ? u"нечет" : u"чёт";
  });
  EXPECT_EQ(asked, (std::vector<std::int32_t>{10, 11, 12, 13, 14}));
  EXPECT_EQ(this->grid().Cell(9), u"r9");
  EXPECT_EQ(this->grid().Cell(10), u"чёт");
  EXPECT_EQ(this->grid().Cell(11), u"нечет");
  EXPECT_EQ(this->grid().Cell(14), u"чёт");
  EXPECT_EQ(this->grid().Cell(15), u"r15");
  EXPECT_EQ(this->grid().Row(), 12);
  EXPECT_EQ(this->grid().TopRow(), top);
  EXPECT_TRUE(this->seen_.empty());
}

TYPED_TEST_P(GridContractTest, CellOutsideRangeThrows) {
  this->Fill(3);
  EXPECT_THROW(this->grid().Cell(3), EGridError);
  EXPECT_THROW(this->grid().Cell(-1), EGridError);
  EXPECT_THROW(this->grid().SetCell(3, u"x"), EGridError);
  EXPECT_THROW(this->grid().SetCells(2, 2, [](std::int32_t) { return std::u16string_view(u"x"); }),
               EGridError);
  // A refused write leaves every row as it was.
  EXPECT_EQ(this->grid().Cell(2), u"r2");
}

REGISTER_TYPED_TEST_SUITE_P(GridContractTest, StartsWithOneEmptyCurrentRow, RowCountNeverBelowOne,
                            SameRowCountChangesNothing, GrowingKeepsRowsAndAddsEmptyOnes,
                            ShrinkingPastCurrentRowMovesItWithoutEvent,
                            MoveRaisesEventBeforeTheMove, CurrentRowRaisesNothingAndDoesNotScroll,
                            DetachedHandlerHearsNothingUntilReattached,
                            ThrowingHandlerLeavesRowAndView, RowOutsideRangeThrowsWithoutEvent,
                            ScrollsByTheLeastAmount, ShortListNeverScrolls,
                            WritingCellsRaisesNothingAndMovesNothing, CellOutsideRangeThrows);

}  // namespace lexmira::testing
