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
#include "support/qt_support.h"

namespace lexmira::testing {

// Dispatches events until the condition holds or the engine's bound runs out.
template <typename Condition>
bool WaitFor(Condition condition) {
  return QTest::qWaitFor(condition, kEngineWaitMs);
}

inline QString JsString(HtmlView& view, const QString& script) {
  return RunJs(view, script).toString();
}

}  // namespace lexmira::testing
