#include "entry/entry_keys.h"

#include "lookup/grid.h"

namespace lexmira {

ListMove ArrowKeyMove(const ArrowKeyEvent& key) {
  if (!key.key_press || key.alt || key.keypad) return ListMove::kNone;
  return key.down ? ListMove::kNext : ListMove::kPrevious;
}

ListMove WheelMove(int delta) {
  if (delta < 0) return ListMove::kNext;
  if (delta > 0) return ListMove::kPrevious;
  return ListMove::kNone;
}

void MoveListRow(Grid& grid, ListMove move) {
  if (move == ListMove::kNext && grid.Row() < grid.RowCount() - 1) {
    grid.SetRow(grid.Row() + 1);
  } else if (move == ListMove::kPrevious && grid.Row() > 0) {
    grid.SetRow(grid.Row() - 1);
  }
}

}  // namespace lexmira
