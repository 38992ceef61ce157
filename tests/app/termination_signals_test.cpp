// SIGTERM, SIGHUP and SIGINT close the main window through the event loop, the history saved.
#include "app/termination_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QTimer>

#include "app/about.h"
#include "app/edition.h"
#include "app/main_form.h"
#include "gui/entry_box.h"
#include "platform/text_file.h"
#include "started_form.h"
#include "support/qt_support.h"

namespace lexmira {
namespace {

using testing::WaitUntil;

// Passing a null new action makes sigaction only report the current one, so the check changes
// nothing.
bool HandlerIs(int number, void (*handler)(int)) {
  struct sigaction current {};
  return sigaction(number, nullptr, &current) == 0 && current.sa_handler == handler;
}

TEST(TerminationSignalsTest, EachSignalRunsTheCloseInTheEventLoop) {
  for (int number : {SIGTERM, SIGHUP, SIGINT}) {
    int closes = 0;
    {
      TerminationSignals watcher;
      watcher.Watch([&] { ++closes; });
      // raise() returns after the handler has run, so a count still at zero proves that the
      // callback isn't called from the handler itself.
      ASSERT_EQ(raise(number), 0);
      // The handler only writes; the close waits for the event loop.
      EXPECT_EQ(closes, 0) << strsignal(number);
      EXPECT_TRUE(WaitUntil([&] { return closes == 1; }, 5000)) << strsignal(number);
    }
    // Checked outside the block because the watcher's destructor is what puts the default action
    // back.
    EXPECT_TRUE(HandlerIs(number, SIG_DFL)) << strsignal(number);
  }
}

TEST(TerminationSignalsTest, ASignalIgnoredAtStartStaysIgnoredAndEarlierHandlersComeBack) {
  // Signal dispositions belong to the whole process, so the earlier one is kept and put back at
  // the end for the tests that follow.
  void (*before)(int) = signal(SIGHUP, SIG_IGN);
  void (*custom)(int) = [](int) {};
  signal(SIGINT, custom);
  {
    TerminationSignals watcher;
    watcher.Watch([] {});
    // The watcher takes over SIGINT and SIGTERM but leaves an ignored SIGHUP alone, as a program
    // started under nohup expects.
    EXPECT_TRUE(HandlerIs(SIGHUP, SIG_IGN));
    EXPECT_FALSE(HandlerIs(SIGINT, custom));
    EXPECT_FALSE(HandlerIs(SIGTERM, SIG_DFL));
  }
  EXPECT_TRUE(HandlerIs(SIGINT, custom));
  EXPECT_TRUE(HandlerIs(SIGTERM, SIG_DFL));
  signal(SIGINT, SIG_DFL);
  signal(SIGHUP, before);
}

class TerminationFormTest : public testing::StartedFormTest {};

TEST_F(TerminationFormTest, SigtermWithTheAboutDialogOpenClosesBothAndSavesTheHistory) {
  Write({{u"ДОМ", u"ДОМ, -а, м. Здание."}});
  testing::WriteFile("CFiles/history.trv", "\xCA\xCE\xD2\r\n");  // КОТ, Windows-1251
  TForm1& form = Start(kTarvel, testing::Shown::kActive);
  ASSERT_EQ(form.ComboBox1->Items(), std::vector<std::u16string>{u"кот"});
  form.ComboBox1->InsertItem(0, u"ДОМ");
  TerminationSignals watcher;
  watcher.Watch([&] { CloseForTermination(form); });
  bool dialog_seen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // The timer keeps ticking inside the dialog's event loop; the flag ensures that the signal is
    // raised only once, and only with the dialog open.
    if (dialog_seen || qobject_cast<TAbout1*>(QApplication::activeModalWidget()) == nullptr) return;
    dialog_seen = true;
    raise(SIGTERM);
  });
  poll.start(10);
  form.SpeedButtonHelpClick();  // returns when the dialog has been closed
  EXPECT_TRUE(dialog_seen);
  // The main window may close only after the click has returned, so the event loop is given time
  // to finish.
  EXPECT_TRUE(WaitUntil([&] { return !form.isVisible(); }, 5000));
  // The file read as Windows-1251 is saved as UTF-8 with a byte order mark: the inserted дом
  // first, then кот.
  EXPECT_EQ(ReadFileBytes("CFiles/history.trv"),
            "\xEF\xBB\xBF"
            "\xD0\xB4\xD0\xBE\xD0\xBC\r\n\xD0\xBA\xD0\xBE\xD1\x82\r\n");
  EXPECT_TRUE(Reports().empty());
}

}  // namespace
}  // namespace lexmira
