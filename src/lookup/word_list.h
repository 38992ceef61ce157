// The word list in its two modes: every headword (full list) or a window of at most 400
// headwords before a target and 399 after it. Row moves that must show nothing run with the
// grid's selection handler detached.
#pragma once

#include <cstdint>

#include "ports/grid.h"

namespace lexmira {

class DicIndex;

inline constexpr std::int32_t kWindowReach = 400;

enum class ListMove { kNone, kNext, kPrevious };

// One row within the list; a move past either end does nothing.
void MoveListRow(Grid& grid, ListMove move);

class WordList {
 public:
  WordList(Grid& grid, const DicIndex& index) : grid_(grid), index_(index) {}

  // The handler that is attached at all times except during the silent moves.
  void SetSelectHandler(Grid::SelectCellHandler handler);

  void FillAllWords();
  // Full list: makes position i current near the middle of the visible rows.
  void CenterRow(std::int32_t i);
  // Window: rebuilds the window round position a and selects it through a real event.
  void ShowWindowAt(std::int32_t a);

  // The index position a row of the window shows.
  std::int32_t WindowPositionOfRow(std::int32_t row) const {
    return window_target_ - window_target_row_ + row;
  }
  std::int32_t WindowTarget() const { return window_target_; }
  std::int32_t WindowTargetRow() const { return window_target_row_; }

 private:
  // Moves down rows below the current one, then up above it, and back: both ends come into view.
  void SweepRows(std::int32_t up, std::int32_t down);

  Grid& grid_;
  const DicIndex& index_;
  Grid::SelectCellHandler handler_;
  std::int32_t window_target_ = 0;
  std::int32_t window_target_row_ = 0;
};

}  // namespace lexmira
