// The main window on a small dictionary of the test's own, in a fresh working folder, started
// as the program starts it; the error reports are caught rather than shown.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/edition.h"
#include "app/input_hooks.h"
#include "app/main_form.h"
#include "gui/application.h"
#include "store/letter_ranges.h"
#include "support/dictionary_fixture.h"
#include "support/qt_support.h"

namespace lexmira::testing {

// The application's focus widget is the widget or one of its children.
inline bool AppFocusIn(const QWidget* widget) {
  const QWidget* focus = QApplication::focusWidget();
  return focus != nullptr && (focus == widget || widget->isAncestorOf(focus));
}

enum class Shown { kNo, kExposed, kActive };

class StartedFormTest : public ::testing::Test {
 protected:
  void TearDown() override {
    form_.reset();
    popup_.reset();
  }

  // Writes the edition's data folder into the working folder.
  void Write(const std::vector<FixtureEntry>& entries,
             const std::vector<LetterRange>* ranges = nullptr, const std::string& name = "tarvel") {
    WriteDictionary(dir_.Path(), name, entries, ranges);
  }

  // FormShow, then, unless start-up asked to end, the window shown as the program shows it.
  TForm1& Start(const Edition& edition = kTarvel, Shown shown = Shown::kExposed) {
    form_ = std::make_unique<TForm1>(edition);
    RunGuarded([&] { form_->FormShow(); });
    if (shown != Shown::kNo && !form_->TerminationRequested()) {
      form_->show();
      if (shown == Shown::kActive) {
        form_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
      } else {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
      }
    }
    return *form_;
  }

  // For the tests of the mouse over the article: the right-button guard installed first, as the
  // program's entry does, then the window started active; returns once start-up has ended and
  // the mouse timer, running from the window's creation, has stopped at its first tick, which
  // finds nothing.
  void StartForArticleMouse(const Edition& edition = kTarvel) {
    popup_ = std::make_unique<WbPopup>();
    Start(edition, Shown::kActive);
    ASSERT_TRUE(form_->FormReady());
    ASSERT_TRUE(WaitUntil([&] { return !form_->TimerHookMouse->isActive(); }));
  }

  const QStringList& Reports() const { return reports_.Reports(); }

  TempWorkDir dir_;
  ReportCatcher reports_;
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<WbPopup> popup_;
};

}  // namespace lexmira::testing
