/*
 * Exceptions derived from std::exception that escape event delivery reach ShowException, which
 * picks its output as ShowMessage does: the sink if one is set, otherwise a modal box. Sink and
 * title live in function-local statics, so both can be set before an Application exists.
 */
#include "gui/application.h"

#include <QMessageBox>

namespace lexmira {

namespace {

std::function<void(const QString&)>& ReportSink() {
  static std::function<void(const QString&)> sink;
  return sink;
}

QString& TitleText() {
  static QString title;
  return title;
}

}  // namespace

QString ErrorReportText(const QString& message) {
  // The empty check must come first, as back() needs a character. "Failed" becomes "Failed.",
  // while "Failed!" stays, '!' being U+0021.
  if (!message.isEmpty() && message.back() > QChar(u'.')) return message + u'.';
  return message;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowException(error);
    // Tells Qt the event was handled, although the receiver stopped partway.
    return true;
  }
}

void Application::ShowException(const std::exception& error) {
  const QString text = ErrorReportText(QString::fromUtf8(error.what()));
  if (ReportSink()) {
    ReportSink()(text);
    return;
  }
  QMessageBox box(QMessageBox::Critical, Title(), text, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

void Application::ShowMessage(const QString& text) {
  if (ReportSink()) {
    ReportSink()(text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, Title(), text, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

void Application::SetTitle(const QString& title) { TitleText() = title; }

QString Application::Title() {
  return TitleText().isEmpty() ? QCoreApplication::applicationName() : TitleText();
}

void Application::SetReportSink(std::function<void(const QString&)> sink) {
  ReportSink() = std::move(sink);
}

}  // namespace lexmira
