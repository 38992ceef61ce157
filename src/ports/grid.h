// Grid: what the word list relies on of its grid control. One column; rows from 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace lexmira {

class EGridError : public Exception {
  using Exception::Exception;
};

class Grid {
 public:
  // Raised with the new row before a move to another row; the move happens after it returns.
  // When it throws, the row does not become current.
  using SelectCellHandler = std::function<void(std::int32_t row)>;
  // Gives the text of row first + k for k = 0 .. count - 1.
  using RowText = std::function<std::u16string_view(std::int32_t row)>;

  virtual ~Grid() = default;

  // Never below 1: a count below 1 leaves one row. The same count changes nothing. New rows are
  // empty; a current row past the new end moves to the last row without any event.
  virtual std::int32_t RowCount() const = 0;
  virtual void SetRowCount(std::int32_t count) = 0;

  // The current row. Setting the current row again does nothing; setting another row raises
  // OnSelectCell first, then makes it current and scrolls by the least amount that shows it
  // whole. A row outside 0 .. RowCount() - 1 throws EGridError.
  virtual std::int32_t Row() const = 0;
  virtual void SetRow(std::int32_t row) = 0;

  // Writing cells raises no event.
  virtual std::u16string Cell(std::int32_t row) const = 0;
  virtual void SetCell(std::int32_t row, std::u16string_view text) = 0;
  // Writes rows first .. first + count - 1 at once (the fast path of a whole list).
  virtual void SetCells(std::int32_t first, std::int32_t count, const RowText& text) = 0;

  // Outer height in pixels, borders included, and the height of one row.
  virtual int Height() const = 0;
  virtual int DefaultRowHeight() const = 0;
  // The first visible row and the number of whole rows that fit.
  virtual std::int32_t TopRow() const = 0;
  virtual std::int32_t VisibleRowCount() const = 0;

  const SelectCellHandler& OnSelectCell() const { return on_select_cell_; }
  void SetOnSelectCell(SelectCellHandler handler) { on_select_cell_ = std::move(handler); }

 protected:
  void RaiseSelectCell(std::int32_t row) {
    if (on_select_cell_) on_select_cell_(row);
  }

 private:
  SelectCellHandler on_select_cell_;
};

// "Grid index out of range"
EGridError GridIndexError();

}  // namespace lexmira
