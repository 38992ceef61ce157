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

inline QString JsString(HtmlView& view, const QString& script) {
  return RunJs(view, script).toString();
}

}  // namespace lexmira::testing
