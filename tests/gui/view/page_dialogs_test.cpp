// The page's own dialogs in the edition that shows them: a page that keeps asking is offered to
// be stopped, from its third box on, and a page stopped so asks no more.
#include "gui/page_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/html_view.h"
#include "view_test_support.h"

namespace lexmira {
namespace {

using testing::Article;
using testing::JsString;
using testing::RunJs;
using testing::ShownWatcher;

class PageDialogsTest : public testing::ViewTest {};

TEST_F(PageDialogsTest, ThirdBoxOffersToStopThePageAndTheOfferHolds) {
  struct Case {
    const char* name;
    const char* call;     // one dialog call, its value kept
    const char* stopped;  // what the call gives once the page is stopped
  };
  const std::vector<Case> cases = {
      {"alert", "alert('сообщение')", "undefined"},
      {"confirm", "confirm('вопрос')", "false"},
      {"prompt", "prompt('ввод', 'x')", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(false);
    Show(Article(u"<p>статья</p>"));
    ShownWatcher watcher;
    watcher.take_offer = true;
    // Six calls in a row, as a page that floods the user would make them.
    const QString values = JsString(
        *view_, QStringLiteral("(function(){var v=[];for(var i=0;i<6;i++)v.push(String(%1));"
                               "return v.join(' ')})()")
                    .arg(QString::fromLatin1(c.call)));
    ASSERT_EQ(watcher.offered.size(), static_cast<std::size_t>(PageDialogs::kOfferFrom));
    EXPECT_EQ(watcher.offered, (std::vector<bool>{false, false, true}));
    const QStringList each = values.split(' ');
    ASSERT_EQ(each.size(), 6);
    for (int i = PageDialogs::kOfferFrom; i < 6; ++i) EXPECT_EQ(each[i], c.stopped) << i;

    // The next page asks afresh.
    Show(Article(u"<p>другая</p>"));
    RunJs(*view_, QString::fromLatin1(c.call));
    EXPECT_EQ(watcher.offered.size(), static_cast<std::size_t>(PageDialogs::kOfferFrom) + 1);
  }
}

// Declined, the offer comes again with every box, and every box is shown.
TEST_F(PageDialogsTest, OfferDeclinedShowsEveryBox) {
  Open(false);
  Show(Article(u"<p>статья</p>"));
  ShownWatcher watcher;
  RunJs(*view_, "for(var i=0;i<5;i++)alert(i)");
  EXPECT_EQ(watcher.offered, (std::vector<bool>{false, false, true, true, true}));
}

}  // namespace
}  // namespace lexmira
