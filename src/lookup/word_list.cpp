#include "lookup/word_list.h"

#include <algorithm>

#include "store/dic_index.h"

namespace lexmira {

namespace {

// Detaches the grid's selection handler for its lifetime; reattaches on every path.
class DetachedHandler {
 public:
  DetachedHandler(Grid& grid, const Grid::SelectCellHandler& handler)
      : grid_(grid), handler_(handler) {
    grid_.SetOnSelectCell(nullptr);
  }
  ~DetachedHandler() { Reattach(); }
  void Reattach() {
    if (!attached_) grid_.SetOnSelectCell(handler_);
    attached_ = true;
  }
  DetachedHandler(const DetachedHandler&) = delete;
  DetachedHandler& operator=(const DetachedHandler&) = delete;

 private:
  Grid& grid_;
  const Grid::SelectCellHandler& handler_;
  bool attached_ = false;
};

void FillRows(Grid& grid, const DicIndex& index, std::int32_t first_position, std::int32_t count) {
  grid.SetCells(0, count,
                [&](std::int32_t row) { return index.HeadwordUnchecked(first_position + row); });
}

}  // namespace

void WordList::SetSelectHandler(Grid::SelectCellHandler handler) {
  handler_ = std::move(handler);
  grid_.SetOnSelectCell(handler_);
}

void WordList::FillAllWords() {
  const std::int32_t count = index_.Count();
  grid_.SetRowCount(count);
  if (count == 0) {
    grid_.SetCell(0, u"");
    return;
  }
  FillRows(grid_, index_, 0, count);
}

void WordList::SweepRows(std::int32_t up, std::int32_t down) {
  grid_.SetRow(grid_.Row() + down);
  grid_.SetRow(grid_.Row() - up - down);
  grid_.SetRow(grid_.Row() + up);
}

void WordList::CenterRow(std::int32_t i) {
  grid_.SetRow(i);
  const std::int32_t half = (grid_.Height() / grid_.DefaultRowHeight()) / 2;
  const std::int32_t up = std::min(half, i);
  const std::int32_t down = std::min(half, index_.Count() - 1 - i);
  DetachedHandler detached(grid_, handler_);
  SweepRows(up, down);
}

void WordList::ShowWindowAt(std::int32_t a) {
  const std::int32_t count = index_.Count();
  const std::int32_t w = std::min(kWindowReach, count);
  std::int32_t start = a - w;
  std::int32_t end = a + w;
  if (end > count) end = count;
  if (start < 0) start = 0;
  std::int32_t vis = grid_.Height() / grid_.DefaultRowHeight();
  if (vis <= 2) return;
  window_target_ = a;
  window_target_row_ = a - start;
  const std::int32_t n = end - start;
  grid_.SetRowCount(n);
  if (n <= 0) {
    // An empty index: one empty row and no row to select.
    grid_.SetCell(0, u"");
    return;
  }
  if (vis > n) vis = n;
  const std::int32_t half = vis / 2;
  FillRows(grid_, index_, start, n);

  DetachedHandler detached(grid_, handler_);
  grid_.SetRow(window_target_row_);
  const std::int32_t up = std::min(half, a);
  const std::int32_t down = std::min(half, end - 1 - a);
  SweepRows(up, down);

  // The grid raises no event for the current row: step away silently and come back attached.
  if (grid_.Row() == grid_.RowCount() - 1) {
    // The temporary row goes on every path. When the selection fails, the target row is then
    // current without its article, rather than leaving an empty row that names no headword.
    grid_.SetRowCount(grid_.RowCount() + 1);
    struct RemoveTemporaryRow {
      Grid& grid;
      std::int32_t rows;
      ~RemoveTemporaryRow() { grid.SetRowCount(rows); }
    } remove{grid_, grid_.RowCount() - 1};
    grid_.SetRow(grid_.Row() + 1);
    detached.Reattach();
    grid_.SetRow(grid_.Row() - 1);
  } else {
    grid_.SetRow(grid_.Row() + 1);
    detached.Reattach();
    grid_.SetRow(grid_.Row() - 1);
  }
}

void MoveListRow(Grid& grid, ListMove move) {
  if (move == ListMove::kNext && grid.Row() < grid.RowCount() - 1) {
    grid.SetRow(grid.Row() + 1);
  } else if (move == ListMove::kPrevious && grid.Row() > 0) {
    grid.SetRow(grid.Row() - 1);
  }
}

}  // namespace lexmira
