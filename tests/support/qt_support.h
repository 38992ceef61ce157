// Helpers for tests that drive real widgets and the web engine.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <memory>
#include <ostream>

#include "gui/application.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace lexmira::testing {

// Collects the default error reports instead of showing message boxes, while it lives.
class ReportCatcher {
 public:
  ReportCatcher() {
    Application::SetReportSink([this](const QString& text) { reports_.push_back(text); });
  }
  ~ReportCatcher() { Application::SetReportSink(nullptr); }
  ReportCatcher(const ReportCatcher&) = delete;
  ReportCatcher& operator=(const ReportCatcher&) = delete;

  const QStringList& Reports() const { return reports_; }
  void Clear() { reports_.clear(); }

 private:
  QStringList reports_;
};

// A generous bound on every wait for the engine, so a slow machine does not flake.
inline constexpr int kEngineWaitMs = 15000;

// Types text as the keyboard would, one character per key event (QTest's key clicks are
// ASCII only).
inline void TypeText(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

// Runs the event loop until the condition holds or the time is up. The loop sleeps only while
// no event is due: QTest::qWait's fixed sleeps starve the engine, whose browser side runs on
// this thread, so its answers (a selection, a script result) would come late.
template <typename Condition>
bool WaitUntil(Condition condition, int bound_ms = kEngineWaitMs) {
  if (condition()) return true;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (condition()) loop.quit();
  });
  QTimer::singleShot(bound_ms, &loop, &QEventLoop::quit);
  poll.start(5);
  loop.exec();
  return condition();
}

// Runs the script in the page's own world and returns its value; fails the test on no answer.
inline QVariant RunJs(QWebEngineView& view, const QString& script) {
  struct Answer {
    QVariant value;
    bool given = false;
    QEventLoop loop;
  };
  // Shared, so an answer that comes after a time-out finds its state still alive.
  auto answer = std::make_shared<Answer>();
  QTimer::singleShot(kEngineWaitMs, &answer->loop, &QEventLoop::quit);
  view.page()->runJavaScript(script, QWebEngineScript::MainWorld, [answer](const QVariant& value) {
    answer->value = value;
    answer->given = true;
    answer->loop.quit();
  });
  if (!answer->given) answer->loop.exec();
  EXPECT_TRUE(answer->given) << "no answer to: " << script.toStdString();
  return answer->value;
}

}  // namespace lexmira::testing
