// The word list StringGrid1: a one-column item view with the selection rules of Grid.
#pragma once

#include <QTableView>
#include <cstdint>

#include "ports/grid.h"

namespace lexmira {

namespace detail {
class WordGridModel;
}

class WordGrid : public QTableView, public Grid {
 public:
  // Rows follow every 19 pixels: the design's row height of 24 less 5 of negative grid line.
  static constexpr int kRowPitch = 19;
  static constexpr int kColumnWidth = 600;

  explicit WordGrid(QWidget* parent = nullptr);
  ~WordGrid() override;

  std::int32_t RowCount() const override;
  void SetRowCount(std::int32_t count) override;
  std::int32_t Row() const override { return row_; }
  void SetRow(std::int32_t row) override;
  std::u16string Cell(std::int32_t row) const override;
  void SetCell(std::int32_t row, std::u16string_view text) override;
  void SetCells(std::int32_t first, std::int32_t count, const RowText& text) override;
  int Height() const override { return height(); }
  int DefaultRowHeight() const override { return 24; }
  std::int32_t TopRow() const override;
  std::int32_t VisibleRowCount() const override;

  // Only the least vertical scroll that shows the row whole; the column never scrolls.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void updateGeometries() override;

 private:
  // Raises the event for row (also when it is current, if asked), then moves and scrolls.
  void MoveTo(std::int32_t row, bool even_if_current);
  // The same for user input: whatever the handler throws is reported, and the row stays.
  bool UserMoveTo(std::int32_t row, bool even_if_current);
  void ScrollToShow(std::int32_t row);
  void SetTop(std::int32_t top);
  std::int32_t MaxTop() const;
  void CheckRow(std::int32_t row) const;

  detail::WordGridModel* model_;
  std::int32_t row_ = 0;
  bool dragging_ = false;
  int wheel_remainder_ = 0;
};

}  // namespace lexmira
