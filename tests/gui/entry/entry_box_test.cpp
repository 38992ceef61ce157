/*
 * Drives the entry box, an editable combo box, with synthetic keys, clicks and wheel turns and
 * checks what it passes on. Arrow keys go from the box through its list-move callback to
 * MoveListRow, which moves the word grid; typing and picking change the box's own text and raise
 * the change callback. The fixture joins the two widgets and records what the callbacks deliver,
 * so a test compares the records as well as the widgets' state. Keys need real focus, so no test
 * may start before the window is active and the box has the focus.
 */
#include "gui/entry_box.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <memory>
#include <string>
#include <vector>

#include "gui/qt_text.h"
#include "gui/word_grid.h"
#include "support/qt_support.h"

namespace lexmira {
namespace {

using testing::TypeText;

class EntryBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    // The window is the parent of both widgets and deletes them, so the plain pointers hold as
    // long as window_ does.
    box_ = new TComboBox(window_.get());
    grid_ = new WordGrid(window_.get());
    layout->addWidget(box_);
    layout->addWidget(grid_, 1);
    box_->SetOnChange([this] { changes_.push_back(box_->Text()); });
    box_->SetOnKeyDown([this](int key) { keys_down_.push_back(key); });
    // This callback is the link between box and grid; without it an arrow key would move no row.
    box_->SetOnListMove([this](ListMove move) { MoveListRow(*grid_, move); });
    grid_->SetOnSelectCell([this](std::int32_t row) { selected_.push_back(row); });
    SetRows(5);
    box_->SetItems({u"первый", u"второй", u"третий"});
    // Setting the text from code raises no change, so changes_ is still empty when a test begins.
    box_->SetText(u"вход");
    window_->resize(300, 400);
    window_->show();
    window_->activateWindow();
    // A fatal failure in SetUp skips the test body, which would otherwise fail on its keys for
    // want of focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    box_->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return box_->hasFocus(); }));
  }

  void SetRows(int count) {
    grid_->SetRowCount(count);
    for (int i = 0; i < count; ++i) grid_->SetCell(i, u"строка " + ToU16(QString::number(i)));
  }

  // Sends one key event to the widget that has the keyboard focus; true when it was taken.
  bool SendKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
               bool auto_repeat = false, const QString& text = {}) {
    QKeyEvent event(type, key, modifiers, text, auto_repeat);
    return QApplication::sendEvent(QApplication::focusWidget(), &event);
  }

  bool PopupShown() const { return box_->view()->isVisible(); }

  std::unique_ptr<QWidget> window_;
  TComboBox* box_ = nullptr;
  WordGrid* grid_ = nullptr;
  // One entry per change callback, holding the text at that moment, so both the number and the
  // order of changes can be checked.
  std::vector<std::u16string> changes_;
  std::vector<int> keys_down_;
  std::vector<std::int32_t> selected_;
};

// An expected_row equal to start_row means no move. That covers releases, shortcut checks, Alt and
// keypad arrows, and steps past either end, yet all of them must still be consumed.
TEST_F(EntryBoxTest, ArrowKeyEventsAreConsumedAndOnlyACursorKeyDownMovesOneRow) {
  struct Case {
    const char* name;
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool auto_repeat;
    int start_row;
    int rows;
    int expected_row;
  };
  const Case cases[] = {
      {"Down", QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, false, 2, 5, 3},
      {"Down held", QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, true, 2, 5, 3},
      {"Up", QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, false, 2, 5, 1},
      {"Up held", QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, true, 2, 5, 1},
      {"Down released", QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, false, 2, 5, 2},
      {"Up released", QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier, false, 2, 5, 2},
      {"Down shortcut check", QEvent::ShortcutOverride, Qt::Key_Down, Qt::NoModifier, false, 2, 5,
       2},
      {"Alt+Down", QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier, false, 2, 5, 2},
      {"Alt+Up", QEvent::KeyPress, Qt::Key_Up, Qt::AltModifier, false, 2, 5, 2},
      {"Alt+Down released", QEvent::KeyRelease, Qt::Key_Down, Qt::AltModifier, false, 2, 5, 2},
      {"keypad Down", QEvent::KeyPress, Qt::Key_Down, Qt::KeypadModifier, false, 2, 5, 2},
      {"keypad Up", QEvent::KeyPress, Qt::Key_Up, Qt::KeypadModifier, true, 2, 5, 2},
      {"Down on the last row", QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, false, 4, 5, 4},
      {"Up on row 0", QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, false, 0, 5, 0},
      {"Down in a single row", QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, false, 0, 1, 0},
      {"Up in a single row", QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, true, 0, 1, 0},
  };
  for (const Case& c : cases) {
    box_->hidePopup();  // a failed case does not spoil the next
    box_->setFocus();
    SetRows(c.rows);
    grid_->SetRow(c.start_row);
    // SetRow raises the select callback itself, so the records are emptied only after the row is
    // placed.
    selected_.clear();
    changes_.clear();
    keys_down_.clear();
    box_->SetText(u"вход");
    // sendEvent gives back whether the event was handled, and true is expected even where nothing
    // moves.
    EXPECT_TRUE(SendKey(c.type, c.key, c.modifiers, c.auto_repeat)) << c.name;
    EXPECT_EQ(grid_->Row(), c.expected_row) << c.name;
    // No move means no callback, so Down on row 4 of 5 expects an empty list and Down on row 2
    // expects {3}.
    const std::vector<std::int32_t> expected_selected =
        c.expected_row == c.start_row ? std::vector<std::int32_t>{}
                                      : std::vector<std::int32_t>{c.expected_row};
    EXPECT_EQ(selected_, expected_selected) << c.name;
    // The box's own handling never ran: no step through the items, no drop-down, no events.
    EXPECT_EQ(box_->Text(), u"вход") << c.name;
    EXPECT_EQ(box_->currentIndex(), -1) << c.name;
    EXPECT_FALSE(PopupShown()) << c.name;
    EXPECT_TRUE(changes_.empty()) << c.name;
    EXPECT_TRUE(keys_down_.empty()) << c.name;
    EXPECT_TRUE(box_->hasFocus()) << c.name;
  }
}

// A key click is a press and a release, and only the press counts: 0 to 1, to 2, back to 1.
// Alt+Down opens a plain QComboBox, so the closed drop-down shows that the box has overridden it.
TEST_F(EntryBoxTest, ArrowKeysThroughTheToolkitMoveTheListAndKeepTheFocus) {
  grid_->SetRow(0);
  QTest::keyClick(box_, Qt::Key_Down);
  QTest::keyClick(box_, Qt::Key_Down);
  QTest::keyClick(box_, Qt::Key_Up);
  EXPECT_EQ(grid_->Row(), 1);
  EXPECT_EQ(selected_, (std::vector<std::int32_t>{1, 2, 1}));
  QTest::keyClick(box_, Qt::Key_Down, Qt::AltModifier);
  EXPECT_FALSE(PopupShown());
  EXPECT_EQ(grid_->Row(), 1);
  EXPECT_TRUE(box_->hasFocus());
  EXPECT_EQ(box_->Text(), u"вход");
}

TEST_F(EntryBoxTest, F4AndTheArrowButtonStillOpenTheDropDown) {
  QTest::keyClick(box_, Qt::Key_F4);
  ASSERT_TRUE(QTest::qWaitFor([this] { return PopupShown(); }));
  box_->hidePopup();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !PopupShown(); }));
  // The arrow button is the right end of the box.
  QTest::mouseClick(box_, Qt::LeftButton, Qt::NoModifier,
                    QPoint(box_->width() - 5, box_->height() / 2));
  ASSERT_TRUE(QTest::qWaitFor([this] { return PopupShown(); }));
  box_->hidePopup();
  EXPECT_EQ(grid_->Row(), 0);
  EXPECT_TRUE(changes_.empty());
}

// Down is 40 and Up is 38 among the Windows virtual key codes, the same numbers as the characters
// ( and &. Mixing up the two kinds of code would turn typing into row moves.
TEST_F(EntryBoxTest, CharactersSharingTheArrowKeysCodesAreTyped) {
  box_->SetText(u"");
  QTest::keyClicks(box_, QStringLiteral("(&"));
  EXPECT_EQ(box_->Text(), u"(&");
  EXPECT_EQ(grid_->Row(), 0);
  EXPECT_EQ(changes_, (std::vector<std::u16string>{u"(", u"(&"}));
}

TEST_F(EntryBoxTest, TypedTextAndItemsAreLowerCaseAndOnlyUserEditsRaiseTheChange) {
  box_->SetText(u"");
  TypeText(QApplication::focusWidget(), QStringLiteral("ДоМ"));
  EXPECT_EQ(box_->Text(), u"дом");
  // Each change already shows the lower-case text; the typed capitals never reach the callback.
  EXPECT_EQ(changes_, (std::vector<std::u16string>{u"д", u"до", u"дом"}));
  // The caret stays where the typing left it.
  EXPECT_EQ(box_->lineEdit()->cursorPosition(), 3);
  changes_.clear();
  box_->SetText(u"КОТ");
  EXPECT_EQ(box_->Text(), u"кот");
  // After these two calls the list is лес, первый, второй, третий, река, which makes item 0 лес.
  box_->InsertItem(0, u"ЛЕС");
  box_->AppendItem(u"Река");
  EXPECT_EQ(box_->Text(), u"кот");  // items change, the text stays
  box_->SelectItem(0);
  EXPECT_EQ(box_->Text(), u"лес");
  // Replacing or deleting items leaves the text лес, although no item has it any more.
  box_->SetItems({u"ПОЛЕ", u"Гора"});
  EXPECT_EQ(box_->Items(), (std::vector<std::u16string>{u"поле", u"гора"}));
  EXPECT_EQ(box_->Text(), u"лес");
  box_->DeleteItem(0);
  EXPECT_EQ(box_->Items(), std::vector<std::u16string>{u"гора"});
  EXPECT_EQ(box_->Text(), u"лес");
  EXPECT_TRUE(changes_.empty());
  // An edit of the user's own, in the middle of the text, is seen too.
  box_->lineEdit()->setCursorPosition(1);
  TypeText(QApplication::focusWidget(), QStringLiteral("Ю"));
  // The new letter goes in after л and the caret moves from 1 to 2; lower-casing must not throw it
  // to the end.
  EXPECT_EQ(box_->Text(), u"люес");
  EXPECT_EQ(box_->lineEdit()->cursorPosition(), 2);
  EXPECT_EQ(changes_, std::vector<std::u16string>{u"люес"});
}

TEST_F(EntryBoxTest, PickingAnItemPutsItIntoTheBoxAndRaisesTheChange) {
  box_->SetText(u"");
  box_->showPopup();
  ASSERT_TRUE(QTest::qWaitFor([this] { return PopupShown(); }));
  QAbstractItemView* list = box_->view();
  // visualRect is in the coordinates of the viewport, which is why the click goes there and not to
  // the view.
  const QRect item = list->visualRect(list->model()->index(1, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
  ASSERT_TRUE(QTest::qWaitFor([this] { return !PopupShown(); }));
  EXPECT_EQ(box_->Text(), u"второй");
  // One pick is one change, not one for the new text and another for the choice.
  EXPECT_EQ(changes_, std::vector<std::u16string>{u"второй"});
  // Picking changes nothing in the list itself.
  EXPECT_EQ(box_->Items(), (std::vector<std::u16string>{u"первый", u"второй", u"третий"}));
}

// A plain QComboBox looks its text up among the items when editing ends, and a match counts as a
// pick. Return and the loss of focus both end editing, so each could add a change here; the single
// one expected comes from the typed letter.
TEST_F(EntryBoxTest, TextEqualToAnItemIsNoPickWhenTheEditEnds) {
  box_->SetText(u"второй");  // as the look-up from the article sets it
  SendKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  grid_->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([this] { return grid_->hasFocus(); }));
  box_->setFocus();
  TypeText(box_->lineEdit(), QStringLiteral("й"));  // a user edit: "второйй"
  box_->SetText(u"третий");
  grid_->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([this] { return grid_->hasFocus(); }));
  EXPECT_EQ(changes_, std::vector<std::u16string>{u"второйй"});
  EXPECT_EQ(box_->Text(), u"третий");
}

TEST_F(EntryBoxTest, KeyRulesHoldWhileTheDropDownIsOpen) {
  box_->SetText(u"");
  box_->showPopup();
  ASSERT_TRUE(QTest::qWaitFor([this] { return PopupShown(); }));
  const QModelIndex highlighted = box_->view()->currentIndex();
  SendKey(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  SendKey(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
  EXPECT_EQ(grid_->Row(), 1);  // the list moves, not the drop-down's highlight
  EXPECT_EQ(box_->view()->currentIndex(), highlighted);
  SendKey(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, false, QStringLiteral("д"));
  EXPECT_EQ(box_->Text(), u"д");  // typing goes on into the edit field
  EXPECT_EQ(changes_, std::vector<std::u16string>{u"д"});
  SendKey(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  // Shift, unlike the arrows, reaches the key callback.
  EXPECT_EQ(keys_down_.back(), Qt::Key_Shift);
  box_->hidePopup();
}

TEST_F(EntryBoxTest, ShowsTwentyFiveRowsWithoutCompletion) {
  EXPECT_EQ(box_->maxVisibleItems(), 25);
  EXPECT_TRUE(box_->isEditable());
  EXPECT_EQ(box_->completer(), nullptr);
  EXPECT_EQ(box_->lineEdit()->completer(), nullptr);
  // Typing the start of an item neither completes it nor selects it.
  box_->SetText(u"");
  // These letters begin второй, the item a completer would offer.
  TypeText(QApplication::focusWidget(), QStringLiteral("вт"));
  EXPECT_EQ(box_->Text(), u"вт");
  EXPECT_FALSE(box_->lineEdit()->hasSelectedText());
  EXPECT_EQ(box_->currentIndex(), -1);
}

TEST_F(EntryBoxTest, TheWheelNeverStepsThroughTheItems) {
  // Unfocused, the box ignores the wheel; focused, moving the list is the window's routing.
  grid_->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([this] { return grid_->hasFocus(); }));
  // The line edit lies inside the box and gets wheel events of its own, so both widgets are tried.
  for (QWidget* target : std::vector<QWidget*>{box_, box_->lineEdit()}) {
    for (int delta : {120, -120, 240}) {
      const QPointF pos(target->width() / 2.0, target->height() / 2.0);
      QWheelEvent wheel(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(target, &wheel);
    }
  }
  EXPECT_EQ(box_->Text(), u"вход");
  EXPECT_EQ(box_->currentIndex(), -1);
  EXPECT_TRUE(changes_.empty());
}

// The drop-down draws at most 512 code units of an item, and the box's size hint measures no
// item, so a history line of millions of characters opens the drop-down at once. The item itself
// stays whole: picking it puts all of it into the box.
TEST_F(EntryBoxTest, ALongItemIsDrawnInPartAndKeptWhole) {
  const std::u16string huge(5'000'000, u'ж');
  // Grows in steps of 11 units to 2002. Its text varies, so the comparison with the first 512
  // units also shows which part is drawn.
  std::u16string long_item;
  while (long_item.size() < 2000) long_item += u"слово word ";
  box_->SetItems({u"первый", huge, long_item});
  EXPECT_EQ(box_->Item(1), huge);
  EXPECT_EQ(box_->Items(), (std::vector<std::u16string>{u"первый", huge, long_item}));
  QAbstractItemModel* items = box_->view()->model();
  EXPECT_EQ(items->index(1, 0).data(Qt::DisplayRole).toString(), QString(512, QChar(u'ж')));
  EXPECT_EQ(ToU16(items->index(2, 0).data(Qt::DisplayRole).toString()), long_item.substr(0, 512));
  TComboBox empty;
  TComboBox full;
  // A box that measured its items would ask for more width than the empty one.
  full.SetItems({u"первый", huge, long_item});
  EXPECT_EQ(full.sizeHint(), empty.sizeHint());
  EXPECT_EQ(full.minimumSizeHint(), empty.minimumSizeHint());

  box_->SetText(u"");
  box_->showPopup();
  ASSERT_TRUE(QTest::qWaitFor([this] { return PopupShown(); }));
  QAbstractItemView* list = box_->view();
  const QRect item = list->visualRect(list->model()->index(2, 0));
  // The row can be wider than the drop-down, so its centre could lie out of sight; x stays near
  // the left edge.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(10, item.center().y()));
  ASSERT_TRUE(QTest::qWaitFor([this] { return !PopupShown(); }));
  EXPECT_EQ(box_->Text(), long_item);
  EXPECT_EQ(changes_, std::vector<std::u16string>{long_item});
}

}  // namespace
}  // namespace lexmira
