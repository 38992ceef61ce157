// SIGTERM, SIGHUP and SIGINT (a logout, kill, Ctrl+C in the terminal) end the program the way
// closing its main window does, so that the history is saved. The handler only writes a byte
// into a pipe; the event loop reads it and runs the close there.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;
class QWidget;

namespace lexmira {

class TerminationSignals : public QObject {
 public:
  // Notes which of the signals the program was started with ignored (nohup, a background job):
  // those stay ignored. Made first thing, before any library changes the dispositions.
  TerminationSignals();
  // Puts the earlier handlers back.
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // From now on each of the signals runs close in the event loop. A second signal of the same
  // kind ends the program at once, for a program that no longer answers.
  void Watch(std::function<void()> close);

 private:
  void Drain();

  std::function<void()> close_;
  std::unique_ptr<QSocketNotifier> notifier_;
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

// Closes what stands in the way (a menu, a drop-down, a modal dialog), then the window, as
// Alt+F4 would.
void CloseForTermination(QWidget& window);

}  // namespace lexmira
