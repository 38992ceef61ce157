// Each article in a document of its own: nothing of one page (its offset, timers, workers,
// pending navigations) reaches the next, no page reaches the network by itself, and a page that
// holds the renderer is given up for the next.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/html_view.h"
#include "gui/qt_text.h"
#include "view_test_support.h"

namespace lexmira {
namespace {

using testing::Article;
using testing::JsString;
using testing::RunJs;
using testing::WaitUntil;

// A loopback web server that records the path of every request that reaches it and answers
// each with a small page.
class CountingServer : public QObject {
 public:
  CountingServer() {
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connections;
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          const QByteArray head = socket->readAll();
          const QList<QByteArray> words = head.left(head.indexOf('\n')).split(' ');
          paths.push_back(words.size() > 1 ? QString::fromLatin1(words[1]) : QStringLiteral("?"));
          const QByteArray body = "<p id=\"remote\">remote page</p>\n";
          socket->write(
              "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nAccess-Control-Allow-Origin: *\r\n"
              "Connection: close\r\nContent-Length: " +
              QByteArray::number(body.size()) + "\r\n\r\n" + body);
          socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  QString Url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
  }
  QString Ws(const QString& path) const {
    return QStringLiteral("ws://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
  }
  bool Saw(const QString& path) const {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
  }

  int connections = 0;
  std::vector<QString> paths;

 private:
  QTcpServer server_;
};

class SealedPageTest : public testing::ViewTest {
 protected:
  // A page whose own script counts ticks on its window, so a test can see time pass there.
  static std::u16string Ticking(std::u16string_view fragment) {
    return Article(std::u16string(fragment) +
                   u"<script>window.ticks=0;setInterval(function(){ticks++},10)</script>");
  }
  // Lets the shown page's own timer run the given number of ticks.
  void LetTicksPass(int ticks) {
    ASSERT_TRUE(WaitUntil([&] { return RunJs(*view_, "window.ticks || 0").toInt() >= ticks; }));
  }
};

TEST_F(SealedPageTest, NewPageStartsAtTheTop) {
  Open();
  const std::u16string tall = u"<div style=\"height:5000px\">начало</div><p>конец</p>";
  Show(Article(u"<b>ДОМ</b> " + tall));
  RunJs(*view_, "window.scrollTo(0, 3000)");
  ASSERT_TRUE(WaitUntil([&] { return RunJs(*view_, "window.scrollY").toInt() == 3000; }));
  Show(Article(u"<b>ДОРОГА</b> " + tall));
  EXPECT_EQ(RunJs(*view_, "window.scrollY").toInt(), 0);
  // The same article again is a new page too.
  RunJs(*view_, "window.scrollTo(0, 2000)");
  ASSERT_TRUE(WaitUntil([&] { return RunJs(*view_, "window.scrollY").toInt() == 2000; }));
  Show(view_->PageText());
  EXPECT_EQ(RunJs(*view_, "window.scrollY").toInt(), 0);
}

// What an article leaves running must not act on the next one. Each case marks the page it
// runs in; the next page's own timer shows enough time has passed for a mark to come.
TEST_F(SealedPageTest, NothingOfAnArticleOutlivesIt) {
  struct Case {
    const char* name;
    std::u16string first;
  };
  const std::vector<Case> cases = {
      {"timer",
       u"<script>setInterval(function(){document.body.setAttribute('data-mark','timer')},"
       u"5)</script>"},
      {"worker",
       u"<script>var w=new Worker(URL.createObjectURL(new Blob(['setInterval(function(){"
       u"postMessage(1)},5)'])));w.onmessage=function(){document.body.setAttribute('data-mark',"
       u"'worker')}</script>"},
      {"meta refresh", u"<meta http-equiv=\"refresh\" content=\"0.3;url=about:blank#refreshed\">"},
      {"script navigation",
       u"<script>setTimeout(function(){location.href='about:blank#navigated'},300)</script>"},
      {"global state",
       u"<script>window.left='behind';HTMLDocument.prototype.getElementById="
       u"function(){return null}</script>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    Show(Article(u"<p>первая</p>" + c.first));
    Show(Ticking(u"<p id=\"second\">вторая</p>"));
    LetTicksPass(60);  // 0.6 s and more: past every delay above
    EXPECT_EQ(JsString(*view_, "document.body.getAttribute('data-mark')"), "");
    EXPECT_EQ(JsString(*view_, "location.hash"), "");
    EXPECT_EQ(view_->url().scheme(), "lexmira");
    EXPECT_EQ(JsString(*view_, "typeof window.left"), "undefined");
    EXPECT_EQ(JsString(*view_, "document.getElementById('second').textContent"), "вторая");
  }
}

// An article that tries to leave by itself for anything but a blank page stays on screen.
TEST_F(SealedPageTest, ArticleCannotNavigateAway) {
  const std::vector<std::u16string> leavers = {
      u"<script>setTimeout(function(){location.reload()},50)</script>",
      u"<script>setTimeout(function(){location.href=URL.createObjectURL(new Blob(['<p>чужая'],"
      u"{type:'text/html'}))},50)</script>",
      u"<a id=\"a\" href=\"#\">ссылка</a><script>var a=document.getElementById('a');"
      u"a.href=URL.createObjectURL(new Blob(['<p>чужая'],{type:'text/html'}));"
      u"setTimeout(function(){a.click()},50)</script>",
      u"<script>setTimeout(function(){location.href='data:text/html,<p>чужая'},50)</script>",
      u"<script>setTimeout(function(){history.back()},50)</script>",
  };
  for (const std::u16string& leaver : leavers) {
    SCOPED_TRACE(ToQString(leaver).toStdString());
    Open();
    Show(Article(u"<p>прежняя</p>"));
    Show(Ticking(u"<p id=\"here\">статья</p>" + leaver));
    LetTicksPass(40);
    EXPECT_EQ(JsString(*view_, "document.getElementById('here').textContent"), "статья");
    EXPECT_EQ(view_->url().scheme(), "lexmira");
  }
}

// A blank page, the one place an article can go by itself (the engine asks no one), leaves the
// view blank, and the page text names no article.
TEST_F(SealedPageTest, ArticleThatBlanksItselfLeavesNoPageText) {
  Open();
  Show(Article(u"<p>статья</p><meta http-equiv=\"refresh\" content=\"0;url=about:blank\">"));
  ASSERT_TRUE(WaitUntil([&] { return view_->url() == QUrl(QStringLiteral("about:blank")); }));
  EXPECT_TRUE(view_->PageText().empty());
  EXPECT_EQ(BodyText(), "");
  Show(Article(u"<p id=\"next\">следующая</p>"));
  EXPECT_EQ(JsString(*view_, "document.getElementById('next').textContent"), "следующая");
}

// Every kind of request a page can make by itself, against a server that counts what reaches
// it: nothing may. The page reports when its attempts are over; then a request of the test's
// own shows the server was listening all along.
TEST_F(SealedPageTest, NoRequestOfAPageReachesTheNetwork) {
  CountingServer server;
  auto u = [&](const char* path) { return ToU16(server.Url(QString::fromLatin1(path))); };
  const std::u16string ws = ToU16(server.Ws(QStringLiteral("/socket")));
  // Each attempt calls done() once it has failed or has had its chance.
  const std::vector<std::u16string> attempts = {
      u"<img src=\"" + u("/img") + u"\" onerror=\"done()\" onload=\"done()\">",
      u"<link rel=\"stylesheet\" href=\"" + u("/css") + u"\" onerror=\"done()\" onload=\"done()\">",
      u"<script src=\"" + u("/js") + u"\" onerror=\"done()\" onload=\"done()\"></script>",
      u"<audio src=\"" + u("/audio") + u"\" onerror=\"done()\" autoplay></audio>",
      u"<video src=\"" + u("/video") + u"\" onerror=\"done()\" autoplay></video>",
      u"<object data=\"" + u("/object") + u"\" onerror=\"done()\" onload=\"done()\"></object>",
      u"<iframe src=\"" + u("/frame") + u"\" onload=\"done()\"></iframe>",
      u"<div style=\"background:url(" + u("/background") + u")\"></div><script>done()</script>",
      u"<script>fetch('" + u("/fetch") +
          u"').then(function(r){return r.text()}).then(function(t){document.title=t;done()},"
          u"done)</script>",
      u"<script>var x=new XMLHttpRequest();x.onloadend=done;x.open('GET','" + u("/xhr") +
          u"');x.send()</script>",
      u"<script>navigator.sendBeacon('" + u("/beacon") + u"','слово');done()</script>",
      u"<script>var s=new WebSocket('" + ws + u"');s.onerror=s.onclose=done</script>",
      u"<script>var e=new EventSource('" + u("/events") +
          u"');e.onerror=function(){e.close();"
          u"done()}</script>",
      u"<form id=\"f\" method=\"post\" action=\"" + u("/form") +
          u"\"><input name=\"w\" value=\"слово\"></form><script>document.getElementById('f')"
          u".submit();setTimeout(done,300)</script>",
      u"<meta http-equiv=\"refresh\" content=\"0;url=" + u("/refresh") +
          u"\"><script>setTimeout(done,300)</script>",
      u"<script>location.href='" + u("/navigation") + u"';setTimeout(done,300)</script>",
      u"<a id=\"a\" href=\"" + u("/scriptclick") +
          u"\">ссылка</a><script>"
          u"document.getElementById('a').click();setTimeout(done,300)</script>",
      u"<a id=\"a\" href=\"#\" ping=\"" + u("/ping") +
          u"\">ссылка</a><script>"
          u"document.getElementById('a').click();setTimeout(done,300)</script>",
      u"<script>window.open('" + u("/open") + u"');setTimeout(done,300)</script>",
      u"<script>var w=new Worker(URL.createObjectURL(new Blob([\"fetch('" + u("/worker") +
          u"').then(function(){postMessage(1)},function(){postMessage(0)})\"])));"
          u"w.onmessage=done</script>",
      u"<link rel=\"prefetch\" href=\"" + u("/prefetch") +
          u"\"><script>setTimeout(done,300)"
          u"</script>",
  };
  for (const std::u16string& attempt : attempts) {
    SCOPED_TRACE(ToQString(attempt).toStdString());
    Open();
    Show(
        Article(u"<script>window.over=false;function done(){window.over=true}</script>" + attempt));
    ASSERT_TRUE(WaitUntil([&] { return RunJs(*view_, "window.over === true").toBool(); }));
  }
  // The application's own load reaches the server; what the pages sent before it would have
  // arrived by then.
  view_->load(QUrl(server.Url(QStringLiteral("/control"))));
  ASSERT_TRUE(WaitUntil([&] { return server.Saw(QStringLiteral("/control")); }));
  EXPECT_EQ(server.paths, std::vector<QString>{QStringLiteral("/control")});
}

// A link the user clicks is followed, as in any browser (the engine itself never lets a page
// open a data: document, and file: is never followed); the page text then names no article,
// and the next article comes back in a page of its own.
TEST_F(SealedPageTest, LinkTheUserClicksIsFollowed) {
  CountingServer server;
  struct Case {
    QString href;
    QString shows;  // in the body of the document followed to; empty: the link is not followed
  };
  const std::vector<Case> cases = {
      {server.Url(QStringLiteral("/clicked")), QStringLiteral("remote page")},
      {QStringLiteral("data:text/html,<p>данные</p>"), QString()},
      {QStringLiteral("about:blank"), QString()},
      {QStringLiteral("file:///etc/hostname"), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.href.toStdString());
    Open();
    const std::u16string page = Ticking(u"<p><a id=\"a\" href=\"" + ToU16(c.href) +
                                        u"\">ссылка</a></p><p id=\"here\">статья</p>");
    Show(page);
    ClickAt(CentreOf(QStringLiteral("a")));
    if (c.href == QLatin1String("about:blank")) {
      ASSERT_TRUE(WaitUntil([&] { return view_->url() == QUrl(c.href); }));
      EXPECT_TRUE(view_->PageText().empty());
    } else if (c.shows.isEmpty()) {
      LetTicksPass(50);
      EXPECT_EQ(JsString(*view_, "document.getElementById('here').textContent"), "статья");
      EXPECT_EQ(view_->PageText(), page);
      continue;
    } else {
      ASSERT_TRUE(WaitUntil([&] { return BodyText().contains(c.shows); }));
      EXPECT_NE(view_->url().scheme(), "lexmira");
      EXPECT_TRUE(view_->PageText().empty());
    }
    Show(Article(u"<p>снова статья</p>"));
    EXPECT_EQ(view_->url().scheme(), "lexmira");
    EXPECT_TRUE(BodyText().contains(QStringLiteral("снова статья")));
  }
  EXPECT_EQ(server.paths, std::vector<QString>{QStringLiteral("/clicked")});
}

// After the view followed a link to a document that is not HTML, the next page is shown all
// the same, and the page text names it.
TEST_F(SealedPageTest, PageAfterANonHtmlDocument) {
  struct Case {
    const char* name;
    std::function<void()> leave;
  };
  const char16_t* svg =
      u"<svg xmlns=\\'http://www.w3.org/2000/svg\\' width=\\'100\\' height=\\'100\\'>"
      u"<circle cx=\\'50\\' cy=\\'50\\' r=\\'40\\'/></svg>";
  const std::vector<Case> cases = {
      {"SVG document",
       [this] {
         view_->load(
             QUrl(QStringLiteral("data:image/svg+xml,<svg "
                                 "xmlns='http://www.w3.org/2000/svg'><circle r='9'/>"
                                 "</svg>")));
       }},
      {"XML document",
       [this] { view_->load(QUrl(QStringLiteral("data:text/xml,<?xml version='1.0'?><root/>"))); }},
      {"blob: of an SVG document, clicked",
       [this, svg] {
         Show(Article(std::u16string(u"<a id=\"a\" href=\"#\">картинка</a><script>"
                                     u"document.getElementById('a').href=URL.createObjectURL("
                                     u"new Blob(['") +
                      svg + u"'],{type:'image/svg+xml'}))</script>"));
         ClickAt(CentreOf(QStringLiteral("a")));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    Show(Article(u"<p>прежняя</p>"));
    c.leave();
    ASSERT_TRUE(WaitUntil([&] {
      return JsString(*view_, "document.contentType") != "text/html" &&
             !JsString(*view_, "document.contentType").isEmpty();
    }));
    const std::u16string page = Article(u"<p id=\"next\">следующая</p>");
    Show(page);
    EXPECT_EQ(view_->PageText(), page);
    EXPECT_EQ(JsString(*view_, "document.compatMode"), "BackCompat");
    EXPECT_EQ(JsString(*view_, "document.getElementById('next').textContent"), "следующая");
  }
}

// A page that holds the renderer (an endless script, a flood of silent questions) is given up:
// the next article shows, and one report names the headword of the article that would not
// render. A document too deep to lay out in one go yields between its parts, so the next article
// takes its place without a report (or with one, on a machine too slow to part it in time).
TEST_F(SealedPageTest, BusyPageIsGivenUpForTheNext) {
  struct Case {
    const char* name;
    std::u16string busy;
    bool always_reported;
  };
  std::u16string nested = u"<p>глубокая</p>";
  for (int i = 0; i < 100000; ++i) nested += u"<div>";
  const std::vector<Case> cases = {
      {"endless script", u"<script>document.title='busy';while(true){}</script>", true},
      {"silent questions",
       u"<script>document.title='busy';for(var i=0;i<100000;i++)confirm('?')</script>", true},
      {"endless script after the load",
       u"<script>onload=function(){setTimeout(function(){document.title='busy';while(true){}})}"
       u"</script>",
       true},
      {"nested elements", nested, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ReportCatcher reports;
    Open();
    std::u16string name;
    view_->SetPageNameSource([&name] { return name; });
    name = u"ЗАНОЗА";
    Show(Article(u"<p>обычная</p>"));
    const qint64 first_renderer = view_->page()->renderProcessPid();
    name = u"ЗАВИСАНИЕ";
    // The next article is asked for once the busy one holds the renderer (its script says so
    // in the title as it starts), or is at least in it.
    QSignalSpy committed(view_->page(), &QWebEnginePage::urlChanged);
    view_->ShowHtml(Article(c.busy));
    ASSERT_TRUE(WaitUntil([&] {
      return c.always_reported ? view_->title() == QStringLiteral("busy") : committed.count() > 0;
    }));
    name = u"ДОРОГА";
    const std::u16string next = Article(u"<p id=\"next\">следующая</p>");
    view_->ShowHtml(next);
    ASSERT_TRUE(WaitUntil([&] { return view_->PageLoaded(); },
                          HtmlView::kWatchdogMs + testing::kEngineWaitMs));
    EXPECT_EQ(JsString(*view_, "document.getElementById('next').textContent"), "следующая");
    EXPECT_EQ(view_->PageText(), next);
    if (c.always_reported) {
      EXPECT_NE(view_->page()->renderProcessPid(), first_renderer);
      ASSERT_TRUE(WaitUntil([&] { return !reports.Reports().isEmpty(); }));
    }
    ASSERT_LE(reports.Reports().size(), 1);
    if (!reports.Reports().isEmpty()) {
      EXPECT_TRUE(reports.Reports()[0].contains(QStringLiteral("«ЗАВИСАНИЕ»")))
          << reports.Reports()[0].toStdString();
    }
    // The view goes on as before.
    const auto reported = reports.Reports().size();
    Show(Article(u"<p id=\"after\">дальше</p>"));
    EXPECT_EQ(JsString(*view_, "document.getElementById('after').textContent"), "дальше");
    EXPECT_EQ(reports.Reports().size(), reported);
  }
}

// When the page that holds the renderer is the last one asked for, the view shows a blank page
// and the page text names none.
TEST_F(SealedPageTest, BusyLastPageLeavesABlankView) {
  testing::ReportCatcher reports;
  Open();
  view_->SetPageNameSource([] { return std::u16string(u"ЗАВИСАНИЕ"); });
  Show(Article(u"<p>обычная</p>"));
  view_->ShowHtml(Article(u"<script>while(true){}</script>"));
  ASSERT_TRUE(WaitUntil([&] { return !reports.Reports().isEmpty(); },
                        HtmlView::kWatchdogMs + testing::kEngineWaitMs));
  EXPECT_TRUE(view_->PageText().empty());
  ASSERT_TRUE(WaitUntil([&] { return view_->PageLoaded(); }));
  EXPECT_TRUE(view_->PageText().empty());
  EXPECT_EQ(BodyText(), "");
  EXPECT_EQ(reports.Reports().size(), 1);
}

// A renderer that ends by itself (a crash) is replaced, and the page on screen loads again in
// the fresh one. Should the same page's renderer end again, the page is given up with one
// report, and a blank page, which the page text names as it is, takes its place.
TEST_F(SealedPageTest, RendererThatEndsIsReplacedOnce) {
  testing::ReportCatcher reports;
  Open();
  view_->SetPageNameSource([] { return std::u16string(u"ДОМ"); });
  const std::u16string page = Article(u"<p id=\"p\">статья</p>");
  Show(page);
  auto end_renderer = [&] {
    const qint64 pid = view_->page()->renderProcessPid();
    ASSERT_GT(pid, 0);
    QSignalSpy gone(view_->page(), &QWebEnginePage::renderProcessTerminated);
    ::kill(static_cast<pid_t>(pid), SIGKILL);  // the test's own engine's renderer
    ASSERT_TRUE(WaitUntil([&] { return gone.count() > 0; }));
  };
  end_renderer();
  ASSERT_TRUE(WaitUntil([&] { return view_->PageLoaded(); }));
  EXPECT_TRUE(BodyText().contains(QStringLiteral("статья")));
  EXPECT_EQ(view_->PageText(), page);
  EXPECT_TRUE(reports.Reports().isEmpty());

  end_renderer();
  ASSERT_TRUE(WaitUntil([&] { return !reports.Reports().isEmpty(); }));
  EXPECT_TRUE(reports.Reports()[0].contains(QStringLiteral("«ДОМ»")))
      << reports.Reports()[0].toStdString();
  EXPECT_TRUE(view_->PageText().empty());
  ASSERT_TRUE(WaitUntil([&] { return view_->PageLoaded(); }));
  EXPECT_EQ(BodyText(), "");
  EXPECT_EQ(reports.Reports().size(), 1);
  // The next article shows as ever.
  Show(Article(u"<p id=\"next\">следующая</p>"));
  EXPECT_EQ(JsString(*view_, "document.getElementById('next').textContent"), "следующая");
}

// A page that asks whether to leave it does not hold the view.
TEST_F(SealedPageTest, LeaveQuestionDoesNotHoldTheView) {
  for (const bool silent : {true, false}) {
    SCOPED_TRACE(silent ? "silent" : "not silent");
    Open(silent);
    testing::ShownWatcher watcher;
    Show(
        Article(u"<p id=\"p\">статья</p><script>onbeforeunload=function(e){"
                u"e.preventDefault();return e.returnValue='останьтесь'}</script>"));
    // The question is asked only of a page the user has acted on.
    ClickAt(CentreOf(QStringLiteral("p")));
    Show(Article(u"<p id=\"next\">следующая</p>"));
    EXPECT_EQ(JsString(*view_, "document.getElementById('next').textContent"), "следующая");
    EXPECT_TRUE(watcher.dialog_texts.empty());
  }
}

}  // namespace
}  // namespace lexmira
