/*
 * Checks the word grid on screen: its row geometry, the select callback raised by mouse, keys,
 * wheel and SetRow, the highlight and the drawing of long texts. Mouse and wheel events go
 * straight to the grid's viewport, and the tests read back the rows recorded in seen_, the state
 * of the grid and the pixels of a grabbed image. The callback comes before the row changes, so a
 * record holds both the row asked for and the row still current. Place moves the row without a
 * record where a test only needs a starting point.
 */
#include "gui/word_grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <memory>
#include <string>
#include <vector>

#include "gui/qt_text.h"
#include "support/qt_support.h"

namespace lexmira::testing {
namespace {

// row is what the callback was given, row_while_raised what Row() said inside it: {3, 0} means
// that row 3 was announced while row 0 was still current.
struct Seen {
  std::int32_t row;
  std::int32_t row_while_raised;
  bool operator==(const Seen&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of Seen.
void PrintTo(const Seen& seen, std::ostream* out) {
  *out << "{row " << seen.row << ", Row() " << seen.row_while_raised << "}";
}

// The list at its design size, in a window with an entry field to take the focus away.
class WordGridTest : public ::testing::Test {
 protected:
  static constexpr std::int32_t kRows = 100;

  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    edit_ = new QLineEdit(window_.get());
    grid_ = new WordGrid(window_.get());
    grid_->setFixedSize(233, 441);
    layout->addWidget(edit_);
    layout->addWidget(grid_);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));

    grid_->SetRowCount(kRows);
    // The supplier returns a view, so the text has to live outside the lambda; a local string
    // would be gone on return.
    grid_->SetCells(0, kRows, [this](std::int32_t row) -> std::u16string_view {
      texts_.push_back(u"слово " + std::u16string(1, static_cast<char16_t>(u'0' + row % 10)));
      return texts_.back();
    });
    grid_->SetOnSelectCell([this](std::int32_t row) { seen_.push_back({row, grid_->Row()}); });
  }

  QPoint RowCentre(std::int32_t row) const {
    return grid_->visualRect(grid_->model()->index(row, 0)).center();
  }
  // button is the one that caused the event, held the ones down after it: a release has Left and
  // NoButton, a drag move NoButton and Left.
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, grid_->viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(grid_->viewport(), &event);
  }
  void Press(std::int32_t row) {
    Mouse(QEvent::MouseButtonPress, RowCentre(row), Qt::LeftButton, Qt::LeftButton);
  }
  void Release(std::int32_t row) {
    Mouse(QEvent::MouseButtonRelease, RowCentre(row), Qt::LeftButton, Qt::NoButton);
  }
  // Returns whether the list took the turn.
  bool Wheel(int angle) {
    const QPoint at = RowCentre(grid_->TopRow());
    QWheelEvent event(at, grid_->viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(grid_->viewport(), &event);
    return event.isAccepted();
  }
  // SetRow raises the callback, so it is taken out for the move and put back afterwards.
  void Place(std::int32_t row) {
    auto handler = grid_->OnSelectCell();
    grid_->SetOnSelectCell(nullptr);
    grid_->SetRow(row);
    grid_->SetOnSelectCell(handler);
  }
  // The current row's background, away from its text.
  QColor Background(std::int32_t row) {
    const QImage image = grid_->viewport()->grab().toImage();
    const QRect rect = grid_->visualRect(grid_->model()->index(row, 0));
    return image.pixelColor(grid_->viewport()->width() - 3, rect.center().y());
  }

  std::unique_ptr<QWidget> window_;
  QLineEdit* edit_ = nullptr;
  WordGrid* grid_ = nullptr;
  std::vector<std::u16string> texts_;
  std::vector<Seen> seen_;
};

// 23 rows of 19 pixels fill 437, which leaves 4 of the 441 for the frame. DefaultRowHeight still
// answers 24, so it is not the distance between rows.
TEST_F(WordGridTest, DesignSizeShowsTwentyThreeWholeRowsNineteenApart) {
  EXPECT_EQ(grid_->Height(), 441);
  EXPECT_EQ(grid_->DefaultRowHeight(), 24);
  EXPECT_EQ(grid_->VisibleRowCount(), 23);
  for (std::int32_t row : {0, 1, 7, 22}) {
    const QRect upper = grid_->visualRect(grid_->model()->index(row, 0));
    const QRect lower = grid_->visualRect(grid_->model()->index(row + 1, 0));
    EXPECT_EQ(lower.top() - upper.top(), 19) << row;
    EXPECT_EQ(upper.height(), 19) << row;
  }
  // The 23rd row ends exactly at the bottom of the inside of the frame.
  EXPECT_EQ(grid_->visualRect(grid_->model()->index(22, 0)).bottom(),
            grid_->viewport()->height() - 1);
  EXPECT_TRUE(grid_->verticalScrollBar()->isVisible());
  EXPECT_FALSE(grid_->horizontalScrollBar()->isVisible());
}

TEST_F(WordGridTest, PressRaisesEventBeforeTheMoveEvenOnTheCurrentRow) {
  Press(0);
  Release(0);
  Press(3);
  Release(3);
  Press(3);
  Release(3);
  EXPECT_EQ(seen_, (std::vector<Seen>{{0, 0}, {3, 0}, {3, 3}}));
  EXPECT_EQ(grid_->Row(), 3);
  EXPECT_TRUE(grid_->hasFocus());
}

TEST_F(WordGridTest, DoubleClickSelectsTheRowOnce) {
  Press(3);
  Release(3);
  // Qt delivers the second press of a double click as MouseButtonDblClick, which must not raise
  // the callback again.
  Mouse(QEvent::MouseButtonDblClick, RowCentre(3), Qt::LeftButton, Qt::LeftButton);
  Release(3);
  EXPECT_EQ(seen_, (std::vector<Seen>{{3, 0}}));
  EXPECT_EQ(grid_->Row(), 3);
}

TEST_F(WordGridTest, PressBelowTheLastRowSelectsNothing) {
  // Four rows end at 76 pixels, so a press at y 300 hits no row.
  grid_->SetRowCount(4);
  Mouse(QEvent::MouseButtonPress, QPoint(20, 300), Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(grid_->Row(), 0);
}

TEST_F(WordGridTest, RefusedPressIsReportedAndLeavesTheRow) {
  ReportCatcher catcher;
  // The callback runs before the move, so throwing here refuses it. The error becomes a report,
  // with the full stop added, and does not run on into Qt's event handling.
  grid_->SetOnSelectCell([](std::int32_t) { throw Exception("Статья не читается"); });
  Press(5);
  Release(5);
  EXPECT_EQ(grid_->Row(), 0);
  EXPECT_EQ(catcher.Reports(), QStringList{QStringLiteral("Статья не читается.")});
}

TEST_F(WordGridTest, DragSelectsEachRowThePointerEnters) {
  Press(1);
  // Three pixels below the centre is still inside a row 19 high, so nothing is raised.
  Mouse(QEvent::MouseMove, RowCentre(1) + QPoint(0, 3), Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, RowCentre(2), Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, RowCentre(4), Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, RowCentre(3), Qt::NoButton, Qt::LeftButton);
  Release(3);
  // Without the button the pointer selects nothing.
  Mouse(QEvent::MouseMove, RowCentre(7), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(seen_, (std::vector<Seen>{{1, 0}, {2, 1}, {4, 2}, {3, 4}}));
  EXPECT_EQ(grid_->Row(), 3);
}

// The arrows, Home and End scroll just enough: from row 22 Down makes 23 current and the top 23 -
// 22 = 1. The page keys move row and top alike by 23 and stop at the ends: 10 with top 0 becomes
// 33 with top 23, while 90 with top 68 would give 113 and 91 and stops at 99 and 77.
TEST_F(WordGridTest, ListKeysMoveTheCurrentRow) {
  struct Case {
    std::int32_t from;
    Qt::Key key;
    std::int32_t to;
    std::int32_t top_after;
  };
  // 23 whole rows in view; each case starts with `from` current and the view at its least
  // scroll from the top.
  const Case cases[] = {
      {10, Qt::Key_Down, 11, 0},      {10, Qt::Key_Up, 9, 0},      {22, Qt::Key_Down, 23, 1},
      {10, Qt::Key_Home, 0, 0},       {10, Qt::Key_End, 99, 77},   {10, Qt::Key_PageDown, 33, 23},
      {90, Qt::Key_PageDown, 99, 77}, {40, Qt::Key_PageUp, 17, 0},
  };
  for (const Case& c : cases) {
    // Going by way of row 0 brings the view back to the top, or the result would depend on the
    // case before.
    Place(0);
    Place(c.from);
    seen_.clear();
    QTest::keyClick(grid_, c.key);
    EXPECT_EQ(seen_, (std::vector<Seen>{{c.to, c.from}})) << c.from << " key " << c.key;
    EXPECT_EQ(grid_->Row(), c.to) << c.from << " key " << c.key;
    EXPECT_EQ(grid_->TopRow(), c.top_after) << c.from << " key " << c.key;
  }
}

// The target would be the current row. A mouse press on it does raise the callback, these keys do
// not.
TEST_F(WordGridTest, KeysAtTheEndsRaiseNothing) {
  for (const auto& [row, key] :
       {std::pair{0, Qt::Key_Up}, std::pair{0, Qt::Key_Home}, std::pair{0, Qt::Key_PageUp},
        std::pair{99, Qt::Key_Down}, std::pair{99, Qt::Key_End}, std::pair{99, Qt::Key_PageDown}}) {
    Place(row);
    QTest::keyClick(grid_, key);
    EXPECT_EQ(grid_->Row(), row) << key;
  }
  EXPECT_TRUE(seen_.empty());
}

TEST_F(WordGridTest, WheelOfTheFocusedListStepsOneRowPerNotch) {
  grid_->setFocus();
  ASSERT_TRUE(grid_->hasFocus());
  Place(10);
  EXPECT_TRUE(Wheel(-120));
  EXPECT_TRUE(Wheel(120));
  // Two notches in one event are two steps, each with its own callback: 10 to 11, then 11 to 12.
  EXPECT_TRUE(Wheel(-240));
  // Half notches add up to one.
  EXPECT_TRUE(Wheel(60));
  // The first half is taken but moves nothing; this one completes the notch, 12 to 11.
  EXPECT_TRUE(Wheel(60));
  EXPECT_EQ(seen_, (std::vector<Seen>{{11, 10}, {10, 11}, {11, 10}, {12, 11}, {11, 12}}));
  EXPECT_EQ(grid_->Row(), 11);
}

TEST_F(WordGridTest, WheelOverTheUnfocusedListIsLeftToOthers) {
  edit_->setFocus();
  ASSERT_TRUE(edit_->hasFocus());
  Place(10);
  // Left unaccepted, the turn can pass on to the parent widget.
  EXPECT_FALSE(Wheel(-120));
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(grid_->Row(), 10);
  EXPECT_EQ(grid_->TopRow(), 0);
}

TEST_F(WordGridTest, CurrentRowIsHighlightedWithOrWithoutFocus) {
  Place(2);
  // Styles that grey the selection of inactive windows must not grey the current row.
  QPalette colours = grid_->palette();
  // With a grey of its own for the inactive state, the palette would betray a grid that draws by
  // window state.
  colours.setColor(QPalette::Inactive, QPalette::Highlight, Qt::lightGray);
  grid_->setPalette(colours);
  const QColor highlight = grid_->palette().color(QPalette::Active, QPalette::Highlight);
  const QColor base = grid_->palette().color(QPalette::Active, QPalette::Base);
  edit_->setFocus();
  EXPECT_EQ(Background(2).name(), highlight.name());
  EXPECT_EQ(Background(3).name(), base.name());
  grid_->setFocus();
  EXPECT_EQ(Background(2).name(), highlight.name());
  EXPECT_EQ(Background(1).name(), base.name());
  // Also while another window is active.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_EQ(Background(2).name(), highlight.name());
}

// Darkest ink per pixel column of a row: text pixels are far darker than the background.
int InkedPixels(const QImage& image, int x, const QRect& row) {
  int inked = 0;
  for (int y = row.top(); y <= row.bottom(); ++y) {
    if (qGray(image.pixel(x, y)) < 128) ++inked;
  }
  return inked;
}

TEST_F(WordGridTest, LongTextIsCutAtTheColumnEdgeNotElided) {
  grid_->setFixedSize(700, 441);
  QTest::qWait(0);
  std::u16string wide(200, u'Ш');
  grid_->SetCell(0, wide);
  // Takes the highlight off row 0, where its colour could be counted as ink.
  Place(5);
  const QImage image = grid_->viewport()->grab().toImage();
  const QRect row = grid_->visualRect(grid_->model()->index(0, 0));
  ASSERT_EQ(row.width(), WordGrid::kColumnWidth);
  // Full letters run on to the column's right edge: an ellipsis would leave only dots there.
  int tallest_stroke = 0;
  // The last 12 pixels have to hold a stroke of Ш at least 5 pixels tall, which the dots of an
  // ellipsis do not reach.
  for (int x = row.right() - 12; x < row.right(); ++x) {
    tallest_stroke = std::max(tallest_stroke, InkedPixels(image, x, row));
  }
  EXPECT_GE(tallest_stroke, 5);
  // Nothing is drawn past the column.
  for (int x = row.right() + 2; x < grid_->viewport()->width(); ++x) {
    EXPECT_EQ(InkedPixels(image, x, row), 0) << x;
  }
  EXPECT_FALSE(grid_->horizontalScrollBar()->isVisible());
}

TEST_F(WordGridTest, TwoHundredThousandRowsFillAtOnceAndReachTheLast) {
  constexpr std::int32_t kMany = 200'000;
  std::vector<std::u16string> words;
  words.reserve(kMany);
  for (std::int32_t r = 0; r < kMany; ++r) {
    std::u16string word = u"слово";
    for (char c : std::to_string(r)) word.push_back(static_cast<char16_t>(c));
    words.push_back(std::move(word));
  }
  grid_->SetRowCount(kMany);
  grid_->SetCells(0, kMany, [&words](std::int32_t r) -> std::u16string_view { return words[r]; });
  grid_->SetRow(kMany - 1);
  EXPECT_EQ(grid_->Row(), kMany - 1);
  // With 23 rows in view, the last one sits at the bottom when the top is 199,977.
  EXPECT_EQ(grid_->TopRow(), kMany - 23);
  EXPECT_EQ(grid_->Cell(123'456), u"слово123456");
  QTest::qWait(0);
  const QRect last = grid_->visualRect(grid_->model()->index(kMany - 1, 0));
  EXPECT_GE(last.top(), 0);
  EXPECT_LE(last.bottom(), grid_->viewport()->rect().bottom());
  EXPECT_EQ(seen_, (std::vector<Seen>{{kMany - 1, 0}}));
}

// A row draws at most 512 code units of its text, never half a surrogate pair, while the
// cell keeps the whole text: a headword of millions of characters paints as fast as a short one.
TEST_F(WordGridTest, ALongTextIsDrawnInPartAndKeptWhole) {
  const std::u16string a512(512, u'а');
  const std::u16string pair = u"\U0001F600";  // two code units
  struct Row {
    std::u16string text;
    std::size_t drawn;
  };
  // After 511 letters the pair takes units 512 and 513, so the cut would split it and falls back
  // to 511; after 510 it ends exactly at 512 and is drawn.
  const Row rows[] = {
      {a512, 512},
      {a512 + u"б", 512},
      {std::u16string(511, u'а') + pair + u"б", 511},
      {std::u16string(510, u'а') + pair + u"б", 512},
      {std::u16string(5'000'000, u'я'), 512},
  };
  grid_->SetRowCount(static_cast<std::int32_t>(std::size(rows)));
  for (std::size_t r = 0; r < std::size(rows); ++r) {
    const auto row = static_cast<std::int32_t>(r);
    grid_->SetCell(row, rows[r].text);
    const QString drawn = grid_->model()->index(row, 0).data(Qt::DisplayRole).toString();
    EXPECT_EQ(static_cast<std::size_t>(drawn.size()), rows[r].drawn) << r;
    EXPECT_EQ(ToU16(drawn), rows[r].text.substr(0, rows[r].drawn)) << r;
    EXPECT_EQ(grid_->Cell(row), rows[r].text) << r;
  }
  // repaint draws at once, so the row of 5 million letters is really painted.
  grid_->viewport()->repaint();
  grid_->SetRow(4);
  EXPECT_EQ(seen_.back().row, 4);
}

}  // namespace
}  // namespace lexmira::testing
