// The look-up from the article on the real window and the real web engine: the double-click,
// the area it must fall in, the copy command, the right button and the focus following the mouse.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/edition.h"
#include "app/input_hooks.h"
#include "app/main_form.h"
#include "gui/application.h"
#include "gui/entry_box.h"
#include "gui/html_view.h"
#include "gui/qt_text.h"
#include "gui/word_grid.h"
#include "lookup/lookup.h"
#include "started_form.h"
#include "support/dictionary_fixture.h"
#include "support/qt_support.h"

namespace lexmira {
namespace {

using testing::FixtureEntry;
using testing::RunJs;
using testing::WaitUntil;

const std::u16string kLong(131, u'я');

// The article of ДОМ holds a known word, a run of 131 letters and text with spaces and a break.
const std::vector<FixtureEntry> kEntries = {
    {u"ДОМ",
     u"ДОМ, -а, м. Здание, где живёт <span id=\"word\">Кот</span>. "
     u"<span id=\"long\">ab " +
         kLong +
         u"</span> "
         u"<span id=\"spaced\"> два<br>слова </span> <span id=\"far\">ёж</span>"},
    {u"ДОРОГА", u"ДОРОГА, -и, ж. Путь."},
    {u"КОТ", u"КОТ, -а, м. Зверь."},
};

// Lets the events of the given span run, the engine's included.
void Pump(int ms) {
  WaitUntil([] { return false; }, ms);
}

// Counts the right-button presses and releases that reach a widget.
class RightButtonCounter : public QObject {
 public:
  explicit RightButtonCounter(QWidget* widget) { widget->installEventFilter(this); }
  int presses = 0;
  int releases = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
      ++(type == QEvent::MouseButtonPress ? presses : releases);
    }
    return false;
  }
};

class LookupFromArticleTest : public testing::StartedFormTest {
 protected:
  void SetUp() override {
    Write(kEntries);
    ASSERT_NO_FATAL_FAILURE(StartForArticleMouse());
    ASSERT_TRUE(WaitForArticle(u"Здание"));
    ASSERT_EQ(form_->GetLookup().CurrentWord(), u"ДОМ");
    ASSERT_TRUE(form_->ComboBox1->Items().empty());
  }
  void TearDown() override {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    StartedFormTest::TearDown();
    EXPECT_TRUE(Reports().empty());
  }

  HtmlView& View() { return *form_->Emb; }
  QWidget* Proxy() { return form_->Emb->focusProxy(); }

  // Waits until the rendered page holds the text.
  bool WaitForArticle(std::u16string_view text) {
    const QString wanted = ToQString(text);
    return WaitUntil([&] {
      return RunJs(View(), QStringLiteral("document.body ? document.body.innerText : ''"))
          .toString()
          .contains(wanted);
    });
  }

  // The centre of the element, in the coordinates of the view's input widget.
  QPoint CentreOf(const QString& id) {
    const QVariantList r =
        RunJs(View(), QStringLiteral("(() => { const r = document.getElementById('%1')"
                                     ".getBoundingClientRect(); return [r.left, r.top, r.width,"
                                     " r.height]; })()")
                          .arg(id))
            .toList();
    EXPECT_EQ(r.size(), 4);
    if (r.size() != 4) return {};
    const QPoint in_view(static_cast<int>(r[0].toDouble() + r[2].toDouble() / 2),
                         static_cast<int>(r[1].toDouble() + r[3].toDouble() / 2));
    return Proxy()->mapFrom(form_->Emb, in_view);
  }

  // Selects characters [start, end) of the element's first text node, and waits until the
  // view reports a selection.
  void SelectText(const QString& id, int start, int end) {
    RunJs(View(), QStringLiteral("(() => { const n = document.getElementById('%1').firstChild;"
                                 " const r = document.createRange(); r.setStart(n, %2);"
                                 " r.setEnd(n, %3); const s = window.getSelection();"
                                 " s.removeAllRanges(); s.addRange(r); })()")
                      .arg(id)
                      .arg(start)
                      .arg(end));
    ASSERT_TRUE(WaitUntil([&] { return !View().GetSelectedText().empty(); }));
  }

  void ClearSelection() {
    RunJs(View(), QStringLiteral("window.getSelection().removeAllRanges()"));
    ASSERT_TRUE(WaitUntil([&] { return View().GetSelectedText().empty(); }));
  }

  // Selects the whole content of the element.
  void SelectNode(const QString& id) {
    RunJs(View(), QStringLiteral("(() => { const r = document.createRange();"
                                 " r.selectNodeContents(document.getElementById('%1'));"
                                 " const s = window.getSelection(); s.removeAllRanges();"
                                 " s.addRange(r); })()")
                      .arg(id));
    ASSERT_TRUE(WaitUntil([&] { return !View().GetSelectedText().empty(); }));
  }

  // A double-click as the toolkit hands it to a widget: the second press comes as the
  // double-click event, close in time to the first (the engine counts the clicks itself).
  void DoubleClickAt(QWidget* widget, QPoint pos) {
    QCursor::setPos(widget->mapToGlobal(pos));
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
      const bool down = type != QEvent::MouseButtonRelease;
      QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton,
                        down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      event.setTimestamp(stamp_ += 20);
      QApplication::sendEvent(widget, &event);
    }
    stamp_ += 1000;  // the next double-click counts its clicks afresh
  }

  // Waits for the tick that a double-click in the area starts.
  bool WaitForTick() {
    return WaitUntil([&] { return !form_->TimerHookMouse->isActive(); });
  }

  ulong stamp_ = 1000;
};

TEST_F(LookupFromArticleTest, DoubleClickOnAWordLooksItUpAndRemembersTheArticleLeft) {
  DoubleClickAt(Proxy(), CentreOf(QStringLiteral("word")));
  EXPECT_TRUE(form_->TimerHookMouse->isActive());
  ASSERT_TRUE(WaitForTick());
  EXPECT_EQ(form_->ComboBox1->Text(), u"кот");
  EXPECT_EQ(form_->StringGrid1->Row(), 2);
  EXPECT_EQ(form_->GetLookup().CurrentWord(), u"КОТ");
  EXPECT_TRUE(WaitForArticle(u"Зверь"));
  EXPECT_EQ(form_->ComboBox1->Items(), std::vector<std::u16string>{u"дом"});
}

TEST_F(LookupFromArticleTest, TwoDoubleClicksWithinOneIntervalGiveOneLookup) {
  QSignalSpy ticks(form_->TimerHookMouse, &QTimer::timeout);
  DoubleClickAt(Proxy(), CentreOf(QStringLiteral("word")));
  // The second comes before the tick. It goes to the view's frame, so that the engine does not
  // take it for a third click; the watcher goes by the cursor alone.
  const QPoint at = form_->Emb->mapFromGlobal(QCursor::pos());
  QMouseEvent again(QEvent::MouseButtonDblClick, at, QCursor::pos(), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(form_->Emb, &again);
  EXPECT_TRUE(form_->TimerHookMouse->isActive());
  ASSERT_TRUE(WaitForArticle(u"Зверь"));
  Pump(350);
  EXPECT_EQ(ticks.count(), 1);
  EXPECT_EQ(form_->ComboBox1->Items(), std::vector<std::u16string>{u"дом"});
  EXPECT_FALSE(form_->TimerHookMouse->isActive());
}

// The selection is set by script; the look-up then starts as a double-click in the area
// starts it, by switching the timer on, and runs at its tick.
TEST_F(LookupFromArticleTest, SelectionOfAtMost130UnitsAfterTrimmingIsLookedUp) {
  struct Case {
    const char* name;
    int start;  // in "ab " followed by 131 letters
    int end;
    bool looked_up;
    int length;  // of the trimmed selection
  };
  const Case cases[] = {
      {"130", 3, 133, true, 130},       {"130 after a leading space", 2, 133, true, 130},
      {"131", 3, 134, false, 131},      {"131 after a leading space", 2, 134, false, 131},
      {"a word of two", 0, 2, true, 2}, {"nothing", 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    form_->ComboBox1->SetItems({});
    form_->ComboBox1->SetText(u"");
    if (c.end > c.start) {
      SelectText(QStringLiteral("long"), c.start, c.end);
    } else {
      ClearSelection();
    }
    form_->TimerHookMouse->start();
    ASSERT_TRUE(WaitForTick()) << c.name;
    if (c.looked_up) {
      EXPECT_EQ(form_->ComboBox1->Text().size(), static_cast<std::size_t>(c.length)) << c.name;
      EXPECT_EQ(form_->ComboBox1->Items(), std::vector<std::u16string>{u"дом"}) << c.name;
    } else {
      EXPECT_EQ(form_->ComboBox1->Text(), u"") << c.name;
      EXPECT_TRUE(form_->ComboBox1->Items().empty()) << c.name;
    }
    // No headword begins with the text: the article and its selection stay.
    EXPECT_EQ(form_->GetLookup().CurrentWord(), u"ДОМ") << c.name;
  }
}

TEST_F(LookupFromArticleTest, DoubleClickOnTheAreaEdgeOrOutsideStartsNothing) {
  const QPoint top_left = form_->Emb->mapToGlobal(QPoint(0, 0));
  const int left = top_left.x();
  const int top = top_left.y();
  const int right = left + form_->Emb->width();
  const int bottom = top + form_->Emb->height();
  const int mid_x = (left + right) / 2;
  const int mid_y = (top + bottom) / 2;
  QWidget* list = form_->StringGrid1->viewport();
  QWidget* entry = form_->ComboBox1->lineEdit();
  struct Case {
    const char* name;
    QPoint cursor;  // global
    QWidget* receiver;
    bool starts;
  };
  const Case cases[] = {
      {"left edge", {left, mid_y}, Proxy(), false},
      {"right edge", {right, mid_y}, Proxy(), false},
      {"top edge", {mid_x, top}, Proxy(), false},
      {"bottom edge", {mid_x, bottom}, Proxy(), false},
      {"inside the left edge", {left + 1, mid_y}, Proxy(), true},
      {"inside the right edge", {right - 1, mid_y}, Proxy(), true},
      {"inside the top edge", {mid_x, top + 1}, Proxy(), true},
      {"inside the bottom edge", {mid_x, bottom - 1}, Proxy(), true},
      {"in the word list", list->mapToGlobal(QPoint(20, 20)), list, false},
      {"in the entry box", entry->mapToGlobal(QPoint(10, 5)), entry, false},
      // The watcher goes by the cursor, whatever widget the double-click is for.
      {"cursor in the area, event elsewhere", {mid_x, mid_y}, list, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(form_->InArticleArea(c.cursor), c.starts) << c.name;
    form_->TimerHookMouse->stop();
    QCursor::setPos(c.cursor);
    const QPoint local = c.receiver->mapFromGlobal(c.cursor);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, local, c.cursor, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(c.receiver, &dbl);
    EXPECT_EQ(form_->TimerHookMouse->isActive(), c.starts) << c.name;
    form_->TimerHookMouse->stop();  // no tick of this case runs into the next
    QMouseEvent release(QEvent::MouseButtonRelease, local, c.cursor, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(c.receiver, &release);
  }
  // Only the left button's double-click counts.
  QCursor::setPos(QPoint(mid_x, mid_y));
  const QPoint local = Proxy()->mapFromGlobal(QPoint(mid_x, mid_y));
  QMouseEvent right_dbl(QEvent::MouseButtonDblClick, local, QPoint(mid_x, mid_y), Qt::RightButton,
                        Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(Proxy(), &right_dbl);
  EXPECT_FALSE(form_->TimerHookMouse->isActive());
}

TEST_F(LookupFromArticleTest, CopyPutsTheUntrimmedSelectionOnTheClipboard) {
  struct Way {
    const char* name;
    std::function<void()> copy;
  };
  const Way ways[] = {
      {"handler", [this] { form_->Copy1Click(); }},
      {"menu item", [this] { form_->Copy1->trigger(); }},
  };
  QClipboard* clipboard = QGuiApplication::clipboard();
  for (const Way& way : ways) {
    SelectNode(QStringLiteral("spaced"));
    const QString selected = ToQString(View().GetSelectedText());
    // The case shows trimming only when the selection has spaces round it and a break.
    ASSERT_TRUE(selected.contains(u'\n')) << way.name;
    ASSERT_NE(selected.trimmed(), selected) << way.name;
    clipboard->setText(QStringLiteral("прежнее"));
    way.copy();
    EXPECT_EQ(clipboard->text(), selected) << way.name;

    ClearSelection();
    clipboard->setText(QStringLiteral("прежнее"));
    way.copy();
    EXPECT_EQ(clipboard->text(), QString()) << way.name;
  }
}

TEST_F(LookupFromArticleTest, RightPressOverTheArticleIsWithheldAndTheReleasePopsUpTheMenu) {
  SelectNode(QStringLiteral("word"));
  RightButtonCounter at_view(Proxy());
  const QPoint point = CentreOf(QStringLiteral("far"));
  QCursor::setPos(Proxy()->mapToGlobal(point));
  QTest::mousePress(Proxy(), Qt::RightButton, Qt::NoModifier, point);
  EXPECT_EQ(at_view.presses, 0);
  Pump(100);
  EXPECT_EQ(RunJs(View(), QStringLiteral("window.getSelection().toString()")).toString(),
            QStringLiteral("Кот"));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  QTest::mouseRelease(Proxy(), Qt::RightButton, Qt::NoModifier, point);
  EXPECT_EQ(at_view.releases, 1);
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activePopupWidget() != nullptr; }, 2000));
  EXPECT_EQ(QApplication::activePopupWidget(), form_->PopupMenu1);
  form_->PopupMenu1->close();
  EXPECT_EQ(View().GetSelectedText(), u"Кот");
}

TEST_F(LookupFromArticleTest, RightPressesElsewherePassUnchanged) {
  for (QWidget* widget :
       std::vector<QWidget*>{form_->ComboBox1->lineEdit(), form_->StringGrid1->viewport()}) {
    RightButtonCounter counter(widget);
    const QPoint point(10, 8);
    QCursor::setPos(widget->mapToGlobal(point));
    QTest::mousePress(widget, Qt::RightButton, Qt::NoModifier, point);
    QTest::mouseRelease(widget, Qt::RightButton, Qt::NoModifier, point);
    EXPECT_EQ(counter.presses, 1) << widget->metaObject()->className();
    EXPECT_EQ(counter.releases, 1) << widget->metaObject()->className();
    Pump(50);
    EXPECT_NE(QApplication::activePopupWidget(), form_->PopupMenu1);
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }
}

TEST_F(LookupFromArticleTest, RestingOverTheArticleTakesTheFocusOnlyFromTheEntryBox) {
  const QPoint inside = form_->Emb->mapToGlobal(QPoint(100, 100));
  const QPoint over_list = form_->StringGrid1->viewport()->mapToGlobal(QPoint(20, 20));
  struct Case {
    const char* name;
    QPoint cursor;
    QWidget* focused;
    bool to_article;
  };
  const Case cases[] = {
      {"entry focused, over the article", inside, form_->ComboBox1, true},
      {"list focused, over the article", inside, form_->StringGrid1, false},
      {"entry focused, over the list", over_list, form_->ComboBox1, false},
  };
  for (const Case& c : cases) {
    form_->TimerFocusWB->stop();  // the ticks of this case are the test's own
    c.focused->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return c.focused->hasFocus(); }, 2000)) << c.name;
    QCursor::setPos(c.cursor);
    form_->TimerFocusWBTimer();
    EXPECT_EQ(QApplication::focusWidget() == Proxy(), c.to_article) << c.name;
    if (!c.to_article) {
      EXPECT_TRUE(c.focused->hasFocus()) << c.name;
    }
  }
  // And by the running timer.
  form_->ComboBox1->setFocus();
  ASSERT_TRUE(WaitUntil([&] { return form_->EntryHasFocus(); }, 2000));
  QCursor::setPos(inside);
  form_->TimerFocusWB->start();
  EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == Proxy(); }, 2000));
}

TEST_F(LookupFromArticleTest, RestingOverTheArticleWithTheDropDownOpenTakesTheFocusIntoIt) {
  form_->TimerFocusWB->stop();  // the tick is the test's own
  form_->ComboBox1->SetItems({u"кот", u"дорога"});
  form_->ComboBox1->setFocus();
  ASSERT_TRUE(WaitUntil([&] { return testing::AppFocusIn(form_->ComboBox1); }, 2000));
  form_->ComboBox1->showPopup();
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activePopupWidget() != nullptr; }, 2000));
  // The application's focus is in the drop-down's list; the window's stays with the entry box.
  ASSERT_FALSE(testing::AppFocusIn(form_->ComboBox1));
  QCursor::setPos(form_->Emb->mapToGlobal(QPoint(100, 100)));
  form_->TimerFocusWBTimer();
  EXPECT_TRUE(WaitUntil([&] { return QApplication::activePopupWidget() == nullptr; }, 2000));
  EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == Proxy(); }, 2000));
  EXPECT_EQ(form_->ComboBox1->Items(), (std::vector<std::u16string>{u"кот", u"дорога"}));
}

// A double-click while the timer runs leaves its interval as it is: the tick comes when the
// first double-click's interval ends.
TEST_F(LookupFromArticleTest, DoubleClickWhileTheTimerRunsDoesNotRestartIt) {
  form_->TimerHookMouse->start();
  ASSERT_TRUE(WaitUntil([&] {
    return form_->TimerHookMouse->isActive() && form_->TimerHookMouse->remainingTime() <= 50;
  }));
  const int before = form_->TimerHookMouse->remainingTime();
  QCursor::setPos(form_->Emb->mapToGlobal(QPoint(100, 100)));
  ASSERT_TRUE(form_->InArticleArea(QCursor::pos()));
  const QPoint at = form_->Emb->mapFromGlobal(QCursor::pos());
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, QCursor::pos(), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(form_->Emb, &dbl);
  // No event has been handled in between, so the timer can only have run on.
  EXPECT_TRUE(form_->TimerHookMouse->isActive());
  EXPECT_LE(form_->TimerHookMouse->remainingTime(), before);
  ASSERT_TRUE(WaitForTick());
}

}  // namespace
}  // namespace lexmira
