// Helpers for driving a real HtmlView in the web engine.
#pragma once

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <memory>
#include <ostream>
#include <string>

#include "gui/html_view.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace lexmira::testing {

// A generous bound on every wait for the engine, so a slow machine does not flake.
inline constexpr int kEngineWaitMs = 15000;

// Runs the script in the page's own world and returns its value; fails the test on no answer.
inline QVariant RunJs(HtmlView& view, const QString& script) {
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

// Dispatches events until the condition holds or the engine's bound runs out.
template <typename Condition>
bool WaitFor(Condition condition) {
  return QTest::qWaitFor(condition, kEngineWaitMs);
}

inline QString JsString(HtmlView& view, const QString& script) {
  return RunJs(view, script).toString();
}

}  // namespace lexmira::testing
