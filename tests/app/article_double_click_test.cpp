// A double-click in the article looks up only when its point lies on the text it selected: on
// blank space below the text or beside a line's end, where the engine still selects the
// nearest word, nothing is looked up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "app/edition.h"
#include "app/input_hooks.h"
#include "app/main_form.h"
#include "gui/entry_box.h"
#include "gui/html_view.h"
#include "gui/qt_text.h"
#include "lookup/lookup.h"
#include "started_form.h"
#include "support/dictionary_fixture.h"
#include "support/qt_support.h"

namespace lexmira {
namespace {

using testing::RunJs;
using testing::WaitUntil;

// A short article (one line, then blank space) and the headword its word leads to.
const std::vector<testing::FixtureEntry> kEntries = {
    {u"ДОМ", u"ДОМ, -а, м. <span id=\"word\">Кот</span> живёт."},
    {u"КОТ", u"КОТ, -а, м. Зверь."},
};

class ArticleDoubleClickTest : public testing::StartedFormTest {
 protected:
  void SetUp() override {
    Write(kEntries);
    ASSERT_NO_FATAL_FAILURE(StartForArticleMouse());
    ASSERT_TRUE(WaitUntil([&] { return form_->Emb->PageLoaded(); }));
    ASSERT_EQ(form_->GetLookup().CurrentWord(), u"ДОМ");
  }
  void TearDown() override {
    StartedFormTest::TearDown();
    EXPECT_TRUE(Reports().isEmpty());
  }

  QWidget* Proxy() { return form_->Emb->focusProxy(); }

  // The element's rectangle (left, top, right, bottom) in the view's input widget.
  QRect RectOf(const QString& id) {
    const QVariantList r =
        RunJs(*form_->Emb, QStringLiteral("(function(){var r=document.getElementById('%1')"
                                          ".getBoundingClientRect();return [r.left,r.top,r.right,"
                                          "r.bottom]})()")
                               .arg(id))
            .toList();
    EXPECT_EQ(r.size(), 4);
    if (r.size() != 4) return {};
    return QRect(QPoint(r[0].toInt(), r[1].toInt()), QPoint(r[2].toInt(), r[3].toInt()));
  }

  // A double-click as the toolkit hands it to the view, with the cursor on the point.
  void DoubleClickAt(QPoint pos) {
    QCursor::setPos(Proxy()->mapToGlobal(pos));
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
      const bool down = type != QEvent::MouseButtonRelease;
      QMouseEvent event(type, pos, Proxy()->mapToGlobal(pos), Qt::LeftButton,
                        down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      event.setTimestamp(stamp_ += 20);
      QApplication::sendEvent(Proxy(), &event);
    }
    stamp_ += 1000;
  }

  ulong stamp_ = 1000;
};

TEST_F(ArticleDoubleClickTest, OnlyADoubleClickOnTheSelectedTextLooksUp) {
  const QRect word = RectOf(QStringLiteral("word"));
  const QRect view = Proxy()->rect();
  ASSERT_LT(word.bottom() + 60, view.bottom());
  struct Case {
    const char* name;
    QPoint at;
    bool looks_up;
  };
  const Case cases[] = {
      {"below the last line", QPoint(word.center().x(), word.bottom() + 50), false},
      {"beside the line's end", QPoint(view.right() - 20, word.center().y()), false},
      {"on the word", word.center(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunJs(*form_->Emb, QStringLiteral("getSelection().removeAllRanges()"));
    DoubleClickAt(c.at);
    ASSERT_TRUE(form_->TimerHookMouse->isActive());
    ASSERT_TRUE(WaitUntil([&] { return !form_->TimerHookMouse->isActive(); }));
    if (c.looks_up) {
      EXPECT_EQ(form_->ComboBox1->Text(), u"кот");
      EXPECT_EQ(form_->GetLookup().CurrentWord(), u"КОТ");
      EXPECT_EQ(form_->ComboBox1->Items(), std::vector<std::u16string>{u"дом"});
    } else {
      // The engine did select a word there, as it does: the click merely missed it.
      EXPECT_FALSE(form_->Emb->GetSelectedText().empty());
      EXPECT_EQ(form_->ComboBox1->Text(), u"");
      EXPECT_EQ(form_->GetLookup().CurrentWord(), u"ДОМ");
      EXPECT_TRUE(form_->ComboBox1->Items().empty());
    }
  }
}

}  // namespace
}  // namespace lexmira
