// The entry box in the main window: the wheel and the arrow keys walk the word list one row at a
// time, and the drop-down history looks its items up without changing.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <memory>
#include <string>
#include <vector>

#include "app/edition.h"
#include "app/main_form.h"
#include "gui/application.h"
#include "gui/entry_box.h"
#include "gui/html_view.h"
#include "gui/qt_text.h"
#include "gui/word_grid.h"
#include "lookup/lookup.h"
#include "started_form.h"
#include "support/dictionary_fixture.h"

namespace lexmira {
namespace {

using testing::FixtureEntry;

const std::vector<FixtureEntry> kEntries = {
    {u"АРКА", u"АРКА, -и, ж. Свод."},  {u"БОР", u"БОР, -а, м. Лес."},
    {u"ВОЛК", u"ВОЛК, -а, м. Зверь."}, {u"ГОРА", u"ГОРА, -ы, ж. Высота."},
    {u"ДОМ", u"ДОМ, -а, м. Здание."},  {u"КОТ", u"КОТ, -а, м. Кошка."},
};

class EntryWheelTest : public testing::StartedFormTest {
 protected:
  void SetUp() override {
    Write(kEntries);
    Start(kTarvel, testing::Shown::kActive);
    ASSERT_TRUE(form_->FormReady());
    // The focus must not follow the pointer into the article while these tests run.
    form_->TimerFocusWB->stop();
    FocusEntry();
  }
  void TearDown() override {
    form_.reset();
    EXPECT_TRUE(Reports().empty());
  }

  void FocusEntry() {
    form_->ComboBox1->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->EntryHasFocus(); }));
  }

  // One wheel turn at the middle of the widget, delivered to it as the toolkit would.
  void Turn(QWidget* widget, int delta) {
    const QPointF pos(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent wheel(pos, widget->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
  }
};

TEST_F(EntryWheelTest, WheelWithTheEntryFocusedMovesOneRowPerTurn) {
  QWidget* list = form_->StringGrid1->viewport();
  QWidget* entry = form_->ComboBox1->lineEdit();
  QWidget* box = form_->ComboBox1;
  struct Case {
    const char* name;
    QWidget* over;
    int delta;
    int start_row;
    int expected_row;
  };
  const Case cases[] = {
      {"toward the user over the list", list, -120, 2, 3},
      {"away over the list", list, 120, 2, 1},
      {"two notches away over the list", list, 240, 2, 1},
      {"two notches toward over the list", list, -240, 2, 3},
      {"a fraction of a notch over the list", list, -30, 2, 3},
      {"toward the user over the entry", entry, -120, 2, 3},
      {"away over the box", box, 120, 2, 1},
      {"toward on the last row", list, -120, 5, 5},
      {"away on row 0", entry, 120, 0, 0},
      {"horizontal only", list, 0, 2, 2},
  };
  for (const Case& c : cases) {
    form_->StringGrid1->SetRow(c.start_row);
    FocusEntry();
    form_->ComboBox1->SetText(u"вход");
    Turn(c.over, c.delta);
    EXPECT_EQ(form_->StringGrid1->Row(), c.expected_row) << c.name;
    EXPECT_TRUE(form_->EntryHasFocus()) << c.name;
    EXPECT_EQ(form_->GetLookup().CurrentWord(), kEntries[c.expected_row].headword) << c.name;
    // A move shows the new article and empties the entry; no move leaves both.
    EXPECT_EQ(form_->ComboBox1->Text(), c.expected_row == c.start_row ? u"вход" : u"") << c.name;
  }
  EXPECT_TRUE(form_->ComboBox1->Items().empty());
}

TEST_F(EntryWheelTest, WheelWithAnotherControlFocusedIsThatControlsOwn) {
  form_->ComboBox1->SetItems({u"дом", u"кот"});
  form_->StringGrid1->SetRow(2);
  form_->ComboBox1->SetText(u"вход");
  form_->StringGrid1->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form_->StringGrid1->hasFocus(); }));
  // Over the unfocused entry box the turns go to the focused list, by the list's own rule; the
  // box's items never step.
  Turn(form_->ComboBox1->lineEdit(), -120);
  Turn(form_->ComboBox1, 120);
  Turn(form_->ComboBox1, -120);
  EXPECT_EQ(form_->StringGrid1->Row(), 3);
  EXPECT_EQ(form_->GetLookup().CurrentWord(), u"ГОРА");
  EXPECT_EQ(form_->ComboBox1->Items(), (std::vector<std::u16string>{u"дом", u"кот"}));
  EXPECT_EQ(form_->ComboBox1->Text(), u"");  // the list's selection named another headword
  // Over the focused list itself: a row per notch.
  Turn(form_->StringGrid1->viewport(), -240);
  EXPECT_EQ(form_->StringGrid1->Row(), 5);
  EXPECT_TRUE(form_->StringGrid1->hasFocus());
}

TEST_F(EntryWheelTest, WheelOverTheArticleIsTheViewsEvenWithTheEntryFocused) {
  form_->StringGrid1->SetRow(2);
  FocusEntry();
  form_->ComboBox1->SetText(u"вход");
  QWidget* proxy = form_->Emb->focusProxy() ? form_->Emb->focusProxy() : form_->Emb;
  Turn(proxy, -120);
  EXPECT_EQ(form_->StringGrid1->Row(), 2);
  EXPECT_EQ(form_->ComboBox1->Text(), u"вход");
  // The view took the focus and withheld the turn.
  EXPECT_TRUE(proxy->hasFocus());
  Turn(proxy, -120);
  EXPECT_EQ(form_->StringGrid1->Row(), 2);
}

TEST_F(EntryWheelTest, ArrowKeysMoveTheListShowTheArticleAndKeepTheHistory) {
  form_->ComboBox1->SetItems({u"бор"});
  form_->StringGrid1->SetRow(1);
  FocusEntry();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(form_->StringGrid1->Row(), 2);
  EXPECT_EQ(form_->GetLookup().CurrentWord(), u"ВОЛК");
  EXPECT_NE(form_->Emb->PageText().find(u"Зверь"), std::u16string::npos);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  EXPECT_EQ(form_->StringGrid1->Row(), 0);
  EXPECT_TRUE(form_->EntryHasFocus());
  EXPECT_EQ(form_->ComboBox1->Items(), std::vector<std::u16string>{u"бор"});
}

TEST_F(EntryWheelTest, PickingAHistoryItemLooksItUpAndAddsNothing) {
  form_->ComboBox1->SetItems({u"дом", u"ВОЛК"});
  form_->ComboBox1->showPopup();
  QAbstractItemView* list = form_->ComboBox1->view();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
  const QRect item = list->visualRect(list->model()->index(1, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }));
  EXPECT_EQ(form_->ComboBox1->Text(), u"волк");
  EXPECT_EQ(form_->StringGrid1->Cell(form_->StringGrid1->Row()), u"ВОЛК");
  EXPECT_EQ(form_->GetLookup().CurrentWord(), u"ВОЛК");
  EXPECT_NE(form_->Emb->PageText().find(u"Зверь"), std::u16string::npos);
  EXPECT_EQ(form_->ComboBox1->Items(), (std::vector<std::u16string>{u"дом", u"волк"}));
}

}  // namespace
}  // namespace lexmira
