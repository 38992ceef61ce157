// The application-wide mouse watchers over the article view, each an event filter on the
// application: the right-button guard of every article view (installed before any window),
// the main window's double-click watcher (from the end of start-up until the window closes)
// and the wheel routing of the entry box.
#pragma once

#include <QObject>
#include <QPointer>

namespace lexmira {

class HtmlView;
class TForm1;

// Withholds a right-button press over an article view, so the selection stays as it is, and
// asks the view for its menu on the release.
class WbPopup : public QObject {
 public:
  WbPopup();
  ~WbPopup() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<HtmlView> pressed_view_;
};

// A double-click with the cursor inside the article area switches on TimerHookMouse; the
// selection is read at its tick, when the view has selected the word.
class MouseHook : public QObject {
 public:
  explicit MouseHook(TForm1& form);
  ~MouseHook() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TForm1& form_;
};

// A wheel turn goes to the focused control: the entry box moves the word list one row per
// turn; over the article the view takes it.
class WheelRouter : public QObject {
 public:
  explicit WheelRouter(TForm1& form);
  ~WheelRouter() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TForm1& form_;
};

// The article view that the widget belongs to, or null.
HtmlView* ArticleViewOf(QWidget* widget);

}  // namespace lexmira
