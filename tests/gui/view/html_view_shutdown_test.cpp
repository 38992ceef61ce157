#include <gtest/gtest.h>

#include <QTimer>

#include "gui/html_view.h"
#include "view_test_support.h"

namespace lexmira {
namespace {

// Shutting down during the wait for the first document ends the wait, and nothing is written.
TEST(HtmlViewShutdownTest, ShutdownEndsTheFirstWaitWithoutWriting) {
  HtmlView view(true);
  view.resize(300, 200);
  view.show();
  QTimer::singleShot(0, [] { HtmlView::RequestShutdown(); });
  view.ShowHtml(u"<p>статья</p>");
  EXPECT_FALSE(view.HasDocument());
  EXPECT_TRUE(view.PageText().empty());

  // Had the wait gone on, the blank document would have come and the page been written.
  EXPECT_TRUE(testing::WaitUntil([&] { return view.HasDocument(); }));
}

}  // namespace
}  // namespace lexmira
