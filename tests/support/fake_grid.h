// A grid in memory with the word list's selection and scrolling rules, for core tests.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "ports/grid.h"

namespace lexmira::testing {

class FakeGrid : public Grid {
 public:
  // The design size: 441 pixels high, rows of 24 (19 apart), 23 whole rows in view.
  explicit FakeGrid(int height = 441, int visible_rows = 23)
      : height_(height), visible_rows_(visible_rows) {}

  std::int32_t RowCount() const override { return static_cast<std::int32_t>(cells_.size()); }
  void SetRowCount(std::int32_t count) override {
    count = std::max(count, 1);
    if (count == RowCount()) return;
    cells_.resize(static_cast<std::size_t>(count));
    row_ = std::min(row_, count - 1);
    top_ = std::min(top_, std::max(0, count - visible_rows_));
  }

  std::int32_t Row() const override { return row_; }
  void SetRow(std::int32_t row) override {
    if (row == row_) return;
    if (row < 0 || row >= RowCount()) throw GridIndexError();
    RaiseSelectCell(row);
    row_ = row;
    if (row < top_) {
      top_ = row;
    } else if (row >= top_ + visible_rows_) {
      top_ = row - visible_rows_ + 1;
    }
  }

  std::u16string Cell(std::int32_t row) const override { return cells_[Index(row)]; }
  void SetCell(std::int32_t row, std::u16string_view text) override {
    cells_[Index(row)] = std::u16string(text);
  }
  void SetCells(std::int32_t first, std::int32_t count, const RowText& text) override {
    if (count <= 0) return;
    // Checked before writing, so a refused range leaves every row as it was.
    if (first < 0 || static_cast<std::int64_t>(first) + count > RowCount()) throw GridIndexError();
    for (std::int32_t k = 0; k < count; ++k) SetCell(first + k, text(first + k));
  }

  int Height() const override { return height_; }
  int DefaultRowHeight() const override { return 24; }
  std::int32_t TopRow() const override { return top_; }
  std::int32_t VisibleRowCount() const override { return visible_rows_; }

  // Scrolls as the user's scroll bar would, without moving the current row.
  void ScrollTo(std::int32_t top) { top_ = top; }

 private:
  std::size_t Index(std::int32_t row) const {
    if (row < 0 || row >= RowCount()) throw GridIndexError();
    return static_cast<std::size_t>(row);
  }

  std::vector<std::u16string> cells_ = std::vector<std::u16string>(1);
  std::int32_t row_ = 0;
  std::int32_t top_ = 0;
  int height_;
  int visible_rows_;
};

}  // namespace lexmira::testing
