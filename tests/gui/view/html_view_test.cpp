#include "gui/html_view.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <memory>
#include <string>
#include <vector>

#include "gui/qt_text.h"
#include "view/page.h"
#include "view_test_support.h"

namespace lexmira {
namespace {

using testing::Article;
using testing::JsString;
using testing::kEngineWaitMs;
using testing::RunJs;
using testing::ShownWatcher;

class HtmlViewTest : public testing::ViewTest {};

TEST_F(HtmlViewTest, FirstCallLoadsBlankDocumentThenWritesEmptyPage) {
  Open();
  EXPECT_FALSE(view_->HasDocument());
  view_->ShowHtml(u"");
  ASSERT_TRUE(view_->HasDocument());
  ASSERT_TRUE(testing::WaitUntil([&] { return view_->PageLoaded(); }));
  EXPECT_EQ(view_->url().scheme(), "lexmira");
  EXPECT_EQ(JsString(*view_, "document.documentElement.outerHTML"),
            "<html><head></head><body></body></html>");
  EXPECT_TRUE(view_->PageText().empty());
}

// Shown back to back, without waiting: the last page is the document, in a window of its own
// (each page appends its letter to a log on the window).
TEST_F(HtmlViewTest, EachCallReplacesTheWholePage) {
  Open();
  Show(u"");
  for (const char16_t* letter : {u"A", u"B", u"C"}) {
    view_->ShowHtml(std::u16string(u"<html><body><p id=\"p\">") + letter +
                    u"</p><script>window.log=(window.log||'')+'" + letter +
                    u"'</script></body></html>");
  }
  EXPECT_EQ(view_->PageText().substr(0, 22), u"<html><body><p id=\"p\">");
  ASSERT_TRUE(testing::WaitUntil([&] { return view_->PageLoaded(); }));
  EXPECT_EQ(JsString(*view_, "window.log"), "C");
  EXPECT_EQ(JsString(*view_, "document.body.innerHTML"),
            "<p id=\"p\">C</p><script>window.log=(window.log||'')+'C'</script>");
}

TEST_F(HtmlViewTest, SamePageTwiceLeavesOneCopy) {
  Open();
  const std::u16string page = Article(u"<b id=\"once\">слово</b> толкование");
  view_->ShowHtml(page);
  Show(page);
  EXPECT_EQ(RunJs(*view_, "document.querySelectorAll('#once').length").toInt(), 1);
  EXPECT_EQ(RunJs(*view_, "document.getElementsByTagName('body').length").toInt(), 1);
  EXPECT_EQ(JsString(*view_, "document.body.textContent"), "слово толкование ");
}

TEST_F(HtmlViewTest, ArticlePageRendersInQuirksModeWithGreyZag) {
  Open();
  Show(Article(u"<span class=\"zag\" id=\"z\">помета</span>"));
  EXPECT_EQ(JsString(*view_, "document.compatMode"), "BackCompat");
  EXPECT_EQ(JsString(*view_, "getComputedStyle(document.getElementById('z')).color"),
            "rgb(153, 153, 153)");
}

TEST_F(HtmlViewTest, PodCatHidesThenShows) {
  Open();
  Show(
      Article(u"<span class=\"line\" onclick=\"pod_cat('d')\" id=\"l\">ещё</span>"
              u"<div id=\"d\">скрытое</div>"));
  const QString display = "getComputedStyle(document.getElementById('d')).display";
  EXPECT_EQ(JsString(*view_, "pod_cat('d');" + display), "none");
  // The article's own link runs it as well, in the page's world.
  EXPECT_EQ(JsString(*view_, "document.getElementById('l').click();" + display), "block");
}

// A link to an anchor of the article scrolls within the same page, when the user clicks it and
// when the page's own script follows it.
TEST_F(HtmlViewTest, InPageAnchorsScrollWithinThePage) {
  Open();
  Show(
      Article(u"<p><a id=\"to\" href=\"#far\">ниже</a></p><div style=\"height:3000px\"></div>"
              u"<p><a name=\"far\" id=\"far\">далеко</a></p>"
              u"<script>window.mark='same page'</script>"));
  const QUrl url = view_->url();
  ClickAt(CentreOf(QStringLiteral("to")));
  ASSERT_TRUE(testing::WaitUntil([&] { return RunJs(*view_, "window.scrollY").toInt() > 2000; }));
  EXPECT_EQ(JsString(*view_, "window.mark"), "same page");
  RunJs(*view_, "window.scrollTo(0,0);location.hash='';location.hash='far'");
  ASSERT_TRUE(testing::WaitUntil([&] { return RunJs(*view_, "window.scrollY").toInt() > 2000; }));
  EXPECT_EQ(JsString(*view_, "window.mark"), "same page");
  EXPECT_EQ(view_->url().adjusted(QUrl::RemoveFragment), url.adjusted(QUrl::RemoveFragment));
}

// The page text arrives unchanged whatever it holds; only the HTML parser's own rules apply
// (it turns CR and CRLF into LF and drops NUL), and a lone surrogate, which no encoding of a
// document holds, arrives as U+FFFD.
TEST_F(HtmlViewTest, AnyTextArrivesUnchanged) {
  Open();
  struct Case {
    std::u16string text;
    std::u16string parsed;
  };
  const std::vector<Case> cases = {
      {u"back\\slash \\n \\u0041 \\", u""},
      {u"quotes \" ' \\\" ` ${x} */", u""},
      {u"lines a\nb\u2028c\u2029d", u""},
      {u"returns a\r\nb\rc", u"returns a\nb\nc"},
      {u"controls \t\x01\x1f\x7f", u""},
      {std::u16string(u"nul a") + char16_t(0) + u"b", u"nul ab"},
      {u"lone \xD800 x \xDC00 y \xDBFF\xD800 z", u"lone \xFFFD x \xFFFD y \xFFFD\xFFFD z"},
      {u"pair \U0001F600 кириллица ёЁ", u""},
  };
  for (const Case& c : cases) {
    Show(u"<html><body><pre id=\"t\">x" + c.text + u"</pre></body></html>");
    const QVariantList units =
        RunJs(*view_,
              "(function(){var t=document.getElementById('t').textContent,a=[];"
              "for(var i=0;i<t.length;i++)a.push(t.charCodeAt(i));return a;})()")
            .toList();
    std::u16string got;
    for (const QVariant& unit : units) got += static_cast<char16_t>(unit.toInt());
    const std::u16string& expected = c.parsed.empty() ? c.text : c.parsed;
    EXPECT_EQ(got, u"x" + expected) << ToQString(c.text).toStdString();
  }
}

// Three million characters, well past the two megabytes a data URL may carry. A page this
// size takes the engine seconds to lay out, hence the long bound.
TEST_F(HtmlViewTest, PageOfMillionsOfCharactersArrivesWhole) {
  Open();
  std::u16string fragment;
  int paragraphs = 0;
  while (fragment.size() < 3'000'000u) {
    fragment += u"<p>строка номер " + ToU16(QString::number(paragraphs++)) + u" статьи</p>";
  }
  fragment += u"<p id=\"last\">конец</p>";
  const std::u16string page = Article(fragment);
  Show(page, 60000);
  EXPECT_EQ(view_->PageText(), page);
  EXPECT_EQ(RunJs(*view_, "document.getElementsByTagName('p').length").toInt(), paragraphs + 1);
  EXPECT_EQ(JsString(*view_, "document.getElementById('last').textContent"), "конец");
  EXPECT_EQ(JsString(*view_, "document.getElementsByTagName('p')[54321].textContent"),
            "строка номер 54321 статьи");
}

TEST_F(HtmlViewTest, SelectedTextWithoutDocumentIsEmptyAndLoadsNothing) {
  Open();
  EXPECT_EQ(view_->GetSelectedText(), u"");
  view_->SetFocusToDoc();
  EXPECT_FALSE(view_->HasDocument());
  EXPECT_TRUE(view_->url().isEmpty());
  EXPECT_TRUE(entry_->hasFocus());
}

TEST_F(HtmlViewTest, SelectedTextIsTheSelectionUntrimmed) {
  Open();
  Show(Article(u"<pre id=\"p\">  два  слова\nвторая строка  </pre><p id=\"w\">одно</p>"));
  EXPECT_EQ(view_->GetSelectedText(), u"");
  RunJs(*view_, "getSelection().selectAllChildren(document.getElementById('p'))");
  ASSERT_TRUE(testing::WaitUntil([&] { return !view_->GetSelectedText().empty(); }));
  EXPECT_EQ(view_->GetSelectedText(), u"  два  слова\nвторая строка  ");

  RunJs(*view_, "getSelection().removeAllRanges()");
  ASSERT_TRUE(testing::WaitUntil([&] { return view_->GetSelectedText().empty(); }));
}

TEST_F(HtmlViewTest, NewPageDropsTheOldSelectionAtOnce) {
  Open();
  Show(Article(u"<p id=\"w\">прежнее</p>"));
  RunJs(*view_, "getSelection().selectAllChildren(document.getElementById('w'))");
  ASSERT_TRUE(testing::WaitUntil([&] { return view_->GetSelectedText() == u"прежнее"; }));
  view_->ShowHtml(Article(u"<p id=\"w\">новое</p>"));
  EXPECT_EQ(view_->GetSelectedText(), u"");
  ASSERT_TRUE(testing::WaitUntil([&] { return view_->PageLoaded(); }));
  EXPECT_EQ(view_->GetSelectedText(), u"");
  // The new page's own selection is read as before.
  RunJs(*view_, "getSelection().selectAllChildren(document.getElementById('w'))");
  ASSERT_TRUE(testing::WaitUntil([&] { return view_->GetSelectedText() == u"новое"; }));
}

TEST_F(HtmlViewTest, DoubleClickSelectsTheWord) {
  Open();
  Show(Article(u"<p>первое <span id=\"w\">искомое</span> третье</p>"));
  const QPoint at = CentreOf("w");
  // Two presses close in time, as a person double-clicks; the engine counts the clicks itself.
  ulong stamp = 1000;
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    const bool press = type == QEvent::MouseButtonPress;
    QMouseEvent event(type, at, Proxy()->mapToGlobal(at), Qt::LeftButton,
                      press ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    event.setTimestamp(stamp += 20);
    QApplication::sendEvent(Proxy(), &event);
  }
  ASSERT_TRUE(testing::WaitUntil([&] { return view_->GetSelectedText() == u"искомое"; }));
}

TEST_F(HtmlViewTest, SetFocusToDocMovesKeyboardFocusIntoDocument) {
  Open();
  Show(Article(u"<p>текст</p>"));
  ASSERT_TRUE(entry_->hasFocus());
  view_->SetFocusToDoc();
  EXPECT_TRUE(Proxy()->hasFocus());
  ASSERT_TRUE(testing::WaitUntil([&] { return RunJs(*view_, "document.hasFocus()").toBool(); }));
}

TEST_F(HtmlViewTest, TabNeverStopsInTheView) {
  Open();
  Show(Article(u"<p>текст</p>"));
  QTest::keyClick(entry_, Qt::Key_Tab);
  EXPECT_TRUE(other_->hasFocus());
  QTest::keyClick(other_, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(entry_->hasFocus());
}

// However the menu is asked for, the program's menu pops up at the cursor and no other.
TEST_F(HtmlViewTest, EveryContextMenuIsThePopupMenu) {
  Open();
  Show(Article(u"<p id=\"w\">слово</p><a id=\"a\" href=\"#x\">ссылка</a>"));
  QMenu menu;
  menu.addAction(QStringLiteral("Копировать"));
  view_->SetPopupMenu(&menu);
  struct Way {
    const char* name;
    std::function<void(QWidget*, QPoint)> request;
  };
  const std::vector<Way> ways = {
      {"right click",
       [](QWidget* proxy, QPoint at) { QTest::mouseClick(proxy, Qt::RightButton, {}, at); }},
      {"menu key", [](QWidget* proxy, QPoint) { QTest::keyClick(proxy, Qt::Key_Menu); }},
  };
  for (const char* target : {"w", "a"}) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(way.name) + " over " + target);
      const QPoint at = CentreOf(target);
      QCursor::setPos(Proxy()->mapToGlobal(at));
      view_->SetFocusToDoc();
      ShownWatcher watcher;
      way.request(Proxy(), at);
      ASSERT_TRUE(testing::WaitUntil([&] { return menu.isVisible(); }));
      EXPECT_EQ(menu.pos(), QCursor::pos());
      for (QMenu* shown : watcher.menus) EXPECT_EQ(shown, &menu);
      menu.hide();
    }
  }
}

TEST_F(HtmlViewTest, CtrlNAloneIsSwallowed) {
  Open();
  Show(
      Article(u"<p>текст</p><script>window.keys=[];addEventListener('keydown',function(e){"
              u"keys.push((e.ctrlKey?'C+':'')+(e.shiftKey?'S+':'')+e.key.toLowerCase())})"
              u"</script>"));
  QAction shortcut(window_.get());
  shortcut.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  window_->addAction(&shortcut);
  QSignalSpy fired(&shortcut, &QAction::triggered);
  view_->SetFocusToDoc();
  ASSERT_TRUE(testing::WaitUntil([&] { return RunJs(*view_, "document.hasFocus()").toBool(); }));

  QTest::keyClick(Proxy(), Qt::Key_N, Qt::ControlModifier);
  QTest::keyClick(Proxy(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(Proxy(), Qt::Key_N);
  QTest::keyClick(Proxy(), Qt::Key_M, Qt::ControlModifier);
  // Keys reach the page in order, so once the last is there the others have come or never will.
  ASSERT_TRUE(
      testing::WaitUntil([&] { return JsString(*view_, "keys.join(' ')").endsWith("C+m"); }));
  EXPECT_EQ(JsString(*view_,
                     "keys.filter(function(k){return !/(control|shift)$/.test(k)})"
                     ".join(' ')"),
            "C+S+n n C+m");
  EXPECT_EQ(fired.count(), 0);
}

TEST_F(HtmlViewTest, PageCannotReadLocalFiles) {
  Open();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile file(dir.filePath("secret.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("tajna");
  file.close();
  const QString url = QUrl::fromLocalFile(file.fileName()).toString();
  Show(Article(u"<p>текст</p>"));
  const std::vector<QString> readers = {
      "fetch('%1').then(function(r){return r.text()}).then("
      "function(t){window.got='read '+t},function(){window.got='failed'})",
      "var x=new XMLHttpRequest();x.onload=function(){window.got='read '+x.responseText};"
      "x.onerror=function(){window.got='failed'};x.open('GET','%1');x.send()",
  };
  for (const QString& reader : readers) {
    SCOPED_TRACE(reader.toStdString());
    RunJs(*view_, "window.got=''");
    RunJs(*view_, QString(reader).arg(url));
    ASSERT_TRUE(testing::WaitUntil([&] { return !JsString(*view_, "window.got").isEmpty(); }));
    EXPECT_EQ(JsString(*view_, "window.got"), "failed");
  }
}

TEST_F(HtmlViewTest, PageOpensNoWindows) {
  Open();
  Show(Article(u"<a id=\"a\" href=\"about:blank\" target=\"_blank\">ссылка</a>"));
  EXPECT_TRUE(RunJs(*view_, "window.open('about:blank')===null").toBool());
  const int windows = QApplication::topLevelWidgets().size();
  RunJs(*view_, "document.getElementById('a').click()");
  RunJs(*view_, "0");
  EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
}

TEST_F(HtmlViewTest, SilentViewShowsNoDialogs) {
  Open(true);
  Show(Article(u"<p>текст</p>"));
  ShownWatcher watcher;
  EXPECT_EQ(RunJs(*view_, "alert('сообщение');confirm('вопрос')+'/'+prompt('ввод','x')").toString(),
            "false/null");
  EXPECT_TRUE(watcher.dialog_texts.empty());
}

TEST_F(HtmlViewTest, NonSilentViewShowsTheDialogs) {
  Open(false);
  Show(Article(u"<p>текст</p>"));
  ShownWatcher watcher;
  EXPECT_EQ(RunJs(*view_, "alert('сообщение');7").toInt(), 7);
  ASSERT_EQ(watcher.dialog_texts.size(), 1u);
  EXPECT_TRUE(watcher.dialog_texts[0].contains("сообщение"));
}

// A script error of the page reaches the view's page in both cases; only the non-silent one shows.
TEST_F(HtmlViewTest, ScriptErrorIsShownOnlyWhenNotSilent) {
  for (const bool silent : {true, false}) {
    SCOPED_TRACE(silent ? "silent" : "not silent");
    Open(silent);
    ShownWatcher watcher;
    Show(Article(u"<span onclick=\"pod_cat('nowhere')\" id=\"s\">текст</span>"));
    RunJs(*view_,
          "setTimeout(function(){document.getElementById('s').click()});"
          "setTimeout(function(){window.done=1},50)");
    ASSERT_TRUE(testing::WaitUntil([&] { return RunJs(*view_, "window.done===1").toBool(); }));
    if (silent) {
      EXPECT_TRUE(watcher.dialog_texts.empty());
    } else {
      ASSERT_TRUE(testing::WaitUntil([&] { return watcher.dialog_texts.size() == 1u; }));
      EXPECT_TRUE(watcher.dialog_texts[0].contains("Uncaught TypeError"));
    }
  }
}

// The first turn only brings the focus in; the turns after it scroll. The engine may take a
// turn or two before it scrolls (or merge turns it has not handed on yet), so turns are sent
// until the page scrolls; the first turn, sent at a point of its own, must never reach it.
TEST_F(HtmlViewTest, WheelWithFocusElsewhereOnlyTakesFocusThenScrolls) {
  Open();
  // A blocking listener, so each turn that reaches the page is dispatched there.
  Show(Article(
      u"<div style=\"height:5000px\">длинная статья</div><script>window.log=[];"
      u"addEventListener('wheel',function(e){log.push(e.clientX)},{passive:false})</script>"));
  ASSERT_TRUE(entry_->hasFocus());
  auto turn = [&](QPoint at) {
    QWheelEvent wheel(at, Proxy()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Proxy(), &wheel);
  };
  const QPoint first(101, 100);
  const QPoint later(100, 100);
  // The pointer comes over the article first, as a hand moves it there.
  QTest::mouseMove(Proxy(), first);
  turn(first);
  EXPECT_TRUE(Proxy()->hasFocus());
  ASSERT_TRUE(testing::WaitUntil([&] { return RunJs(*view_, "document.hasFocus()").toBool(); }));
  EXPECT_EQ(RunJs(*view_, "window.scrollY").toInt(), 0);

  int turns = 0;
  const bool scrolled = testing::WaitUntil([&] {
    if (RunJs(*view_, "window.scrollY").toDouble() > 0) return true;
    turn(later);
    ++turns;
    return false;
  });
  ASSERT_TRUE(scrolled) << turns << " turns sent";
  // Turns are handed to the page at the start of a frame (if at all: the engine may scroll
  // without handing them on): two frames on, every turn handed on has been logged.
  RunJs(*view_,
        "window.settled=false;requestAnimationFrame(function(){"
        "requestAnimationFrame(function(){settled=true})})");
  ASSERT_TRUE(testing::WaitUntil([&] { return RunJs(*view_, "window.settled").toBool(); }));
  EXPECT_EQ(RunJs(*view_, "log.indexOf(101)").toInt(), -1) << "the first turn reached the page";
}

}  // namespace
}  // namespace lexmira
