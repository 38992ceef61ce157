#include "gui/word_grid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

#include "gui/application.h"
#include "gui/qt_text.h"

namespace lexmira {

namespace detail {

// The rows' texts and nothing else: the view asks only for what it paints, and is given only
// the drawn part of a long text (Cell reads the whole).
class WordGridModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 1; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return DrawnText(rows_[static_cast<std::size_t>(index.row())]);
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
  }

  // New rows are empty; rows past the new end are dropped.
  void Resize(int count) {
    const int old_count = static_cast<int>(rows_.size());
    if (count > old_count) {
      beginInsertRows({}, old_count, count - 1);
      rows_.resize(static_cast<std::size_t>(count));
      endInsertRows();
    } else if (count < old_count) {
      beginRemoveRows({}, count, old_count - 1);
      rows_.resize(static_cast<std::size_t>(count));
      endRemoveRows();
    }
  }
  QString& Text(int row) { return rows_[static_cast<std::size_t>(row)]; }
  const QString& Text(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  void Changed(int first, int last) {
    emit dataChanged(index(first, 0), index(last, 0), {Qt::DisplayRole});
  }

 private:
  std::vector<QString> rows_ = std::vector<QString>(1);
};

}  // namespace detail

namespace {

// Paints the current row highlighted whether or not the list has the focus or its window is
// active, with no focus frame, and cuts long texts instead of eliding them.
class WordGridDelegate : public QStyledItemDelegate {
 public:
  explicit WordGridDelegate(WordGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->state &= ~QStyle::State_HasFocus;
    option->textElideMode = Qt::ElideNone;
    option->features &= ~QStyleOptionViewItem::WrapText;
    if (index.row() == grid_->Row()) {
      option->state |= QStyle::State_Selected | QStyle::State_Active;
    } else {
      option->state &= ~QStyle::State_Selected;
    }
  }

 private:
  const WordGrid* grid_;
};

constexpr int kWheelNotch = 120;

}  // namespace

WordGrid::WordGrid(QWidget* parent) : QTableView(parent), model_(new detail::WordGridModel(this)) {
  setModel(model_);
  setItemDelegate(new WordGridDelegate(this));

  QHeaderView* rows = verticalHeader();
  rows->hide();
  rows->setMinimumSectionSize(1);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(kRowPitch);
  QHeaderView* columns = horizontalHeader();
  columns->hide();
  columns->setStretchLastSection(false);
  columns->setMinimumSectionSize(1);
  columns->setSectionResizeMode(QHeaderView::Fixed);
  columns->setDefaultSectionSize(kColumnWidth);

  setShowGrid(false);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  setCornerButtonEnabled(false);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  setAutoScroll(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);

  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  setFont(font);
  QPalette colours = palette();
  colours.setColor(QPalette::Text, colours.color(QPalette::WindowText));
  setPalette(colours);
}

WordGrid::~WordGrid() = default;

std::int32_t WordGrid::RowCount() const { return model_->rowCount({}); }

void WordGrid::SetRowCount(std::int32_t count) {
  count = std::max(count, 1);
  if (count == RowCount()) return;
  model_->Resize(count);
  row_ = std::min(row_, count - 1);
  // Brings the scroll range, and with it the top row, in line with the new count now.
  updateGeometries();
  viewport()->update();
}

void WordGrid::SetRow(std::int32_t row) { MoveTo(row, false); }

std::u16string WordGrid::Cell(std::int32_t row) const {
  CheckRow(row);
  return ToU16(model_->Text(row));
}

void WordGrid::SetCell(std::int32_t row, std::u16string_view text) {
  CheckRow(row);
  model_->Text(row) = ToQString(text);
  model_->Changed(row, row);
}

void WordGrid::SetCells(std::int32_t first, std::int32_t count, const RowText& text) {
  if (count <= 0) return;
  if (first < 0 || static_cast<std::int64_t>(first) + count > RowCount()) throw GridIndexError();
  for (std::int32_t k = 0; k < count; ++k) model_->Text(first + k) = ToQString(text(first + k));
  model_->Changed(first, first + count - 1);
}

std::int32_t WordGrid::TopRow() const { return verticalScrollBar()->value(); }

std::int32_t WordGrid::VisibleRowCount() const {
  // No header and no horizontal scroll bar: the rows have the whole inside of the frame.
  return std::max(0, contentsRect().height() / kRowPitch);
}

void WordGrid::scrollTo(const QModelIndex& index, ScrollHint /*hint*/) {
  if (index.isValid()) ScrollToShow(index.row());
}

void WordGrid::MoveTo(std::int32_t row, bool even_if_current) {
  if (row == row_ && !even_if_current) return;
  CheckRow(row);
  RaiseSelectCell(row);
  // The handler may have changed the rows themselves.
  CheckRow(row);
  const std::int32_t old_row = row_;
  row_ = row;
  viewport()->update(visualRect(model_->index(old_row, 0)));
  viewport()->update(visualRect(model_->index(row_, 0)));
  ScrollToShow(row_);
}

bool WordGrid::UserMoveTo(std::int32_t row, bool even_if_current) {
  return RunGuarded([&] { MoveTo(row, even_if_current); });
}

void WordGrid::ScrollToShow(std::int32_t row) {
  const std::int32_t top = TopRow();
  const std::int32_t visible = std::max(1, VisibleRowCount());
  if (row < top) {
    SetTop(row);
  } else if (row >= top + visible) {
    SetTop(row - visible + 1);
  }
}

void WordGrid::SetTop(std::int32_t top) {
  verticalScrollBar()->setRange(0, MaxTop());
  verticalScrollBar()->setValue(std::clamp(top, 0, MaxTop()));
}

std::int32_t WordGrid::MaxTop() const { return std::max(0, RowCount() - VisibleRowCount()); }

void WordGrid::CheckRow(std::int32_t row) const {
  if (row < 0 || row >= RowCount()) throw GridIndexError();
}

void WordGrid::updateGeometries() {
  QTableView::updateGeometries();
  // Scrolling goes by whole rows, and the last row can come no higher than the bottom.
  verticalScrollBar()->setRange(0, MaxTop());
  verticalScrollBar()->setPageStep(std::max(1, VisibleRowCount()));
}

void WordGrid::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  dragging_ = true;
  // A press selects the row under it anew, the current row too.
  const int row = rowAt(event->position().toPoint().y());
  if (row >= 0) UserMoveTo(row, true);
}

void WordGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double-click selects nothing anew: the first press did.
  event->accept();
  if (event->button() == Qt::LeftButton) dragging_ = true;
}

void WordGrid::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
  const int row = rowAt(event->position().toPoint().y());
  if (row >= 0 && row != row_) UserMoveTo(row, false);
}

void WordGrid::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton) dragging_ = false;
}

void WordGrid::keyPressEvent(QKeyEvent* event) {
  const std::int32_t last = RowCount() - 1;
  const std::int32_t page = std::max(1, VisibleRowCount());
  std::int32_t target = row_;
  std::int32_t top_shift = 0;
  switch (event->key()) {
    case Qt::Key_Up:
      target = row_ - 1;
      break;
    case Qt::Key_Down:
      target = row_ + 1;
      break;
    case Qt::Key_PageUp:
      target = row_ - page;
      top_shift = -page;
      break;
    case Qt::Key_PageDown:
      target = row_ + page;
      top_shift = page;
      break;
    case Qt::Key_Home:
      target = 0;
      break;
    case Qt::Key_End:
      target = last;
      break;
    default:
      event->ignore();
      return;
  }
  event->accept();
  target = std::clamp(target, 0, last);
  if (target == row_) return;
  const std::int32_t new_top = TopRow() + top_shift;
  if (!UserMoveTo(target, false)) return;
  // A page key turns the view by a page as well, the current row keeping its place on it.
  if (top_shift != 0) {
    SetTop(new_top);
    ScrollToShow(row_);
  }
}

void WordGrid::wheelEvent(QWheelEvent* event) {
  // The wheel belongs to the focused control; over an unfocused list it goes to the parent.
  if (!hasFocus()) {
    event->ignore();
    return;
  }
  event->accept();
  wheel_remainder_ += event->angleDelta().y();
  while (wheel_remainder_ >= kWheelNotch || wheel_remainder_ <= -kWheelNotch) {
    const int step = wheel_remainder_ > 0 ? -1 : 1;
    wheel_remainder_ += step * kWheelNotch;
    const std::int32_t target = std::clamp(row_ + step, 0, RowCount() - 1);
    if (!UserMoveTo(target, false)) {
      wheel_remainder_ = 0;
      return;
    }
  }
}

}  // namespace lexmira
