// One application object for every test of the binary, made on first use.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "gui/application.h"

namespace lexmira::testing {

inline Application& TestApp() {
  static Application* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "word_grid_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: widgets of a failed test may outlive any orderly shutdown.
    return new Application(argc, argv);
  }();
  return *app;
}

// Collects the default error reports instead of showing message boxes.
class ReportCatcher {
 public:
  ReportCatcher() {
    Application::SetReportSink([this](const QString& text) { reports_.push_back(text); });
  }
  ~ReportCatcher() { Application::SetReportSink(nullptr); }
  ReportCatcher(const ReportCatcher&) = delete;
  ReportCatcher& operator=(const ReportCatcher&) = delete;

  const QStringList& Reports() const { return reports_; }

 private:
  QStringList reports_;
};

}  // namespace lexmira::testing
