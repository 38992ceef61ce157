// The application object: it catches what escapes an event handler and shows the default error
// report, then the event loop goes on in the state reached.
#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

namespace lexmira {

// The report's text: the message with a full stop appended when its last character is above
// U+002E.
QString ErrorReportText(const QString& message);

class Application : public QApplication {
 public:
  Application(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // The application's title: the title of its message boxes.
  static void SetTitle(const QString& title);
  static QString Title();

  // Shows the default error report: an error icon, the application's title, the message.
  static void ShowException(const std::exception& error);
  // A plain message box with an OK button, titled with the application's title.
  static void ShowMessage(const QString& text);
  // Replaces the message box, for tests: receives each report's text.
  static void SetReportSink(std::function<void(const QString&)> sink);
};

// Runs fn and reports what it throws. Event handlers that call into the core go through this, so
// no exception unwinds through the toolkit's own frames.
template <typename Fn>
bool RunGuarded(Fn&& fn) {
  try {
    fn();
    return true;
  } catch (const std::exception& error) {
    Application::ShowException(error);
    return false;
  }
}

}  // namespace lexmira
