// TForm1: the main window. The left half holds the entry box, the "?" button and the word list,
// the right half the article view; FormShow brings the system up and FormClose saves and frees.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "store/dictionary.h"

class QAction;
class QFrame;
class QMenu;
class QSplitter;
class QTimer;
class QToolButton;

namespace lexmira {

struct Edition;
class HtmlView;
class Lookup;
class MouseHook;
class TAbout1;
class TComboBox;
class WheelRouter;
class WordGrid;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(const Edition& edition, QWidget* parent = nullptr);
  ~TForm1() override;

  // Start-up, before the window is first shown. Errors end it at their step.
  void FormShow();
  // Start-up found the data missing and asked the program to end.
  bool TerminationRequested() const { return termination_requested_; }
  bool FormReady() const { return form_ready_; }

  void FormClose();
  void ComboBox1Change();
  void ComboBox1KeyDown(int key);
  void ComboBox1MouseEnter();
  void StringGrid1MouseMove();
  void SpeedButtonHelpClick();
  void TimerHookMouseTimer();
  void TimerFocusWBTimer();
  void Copy1Click();

  // The article area: the view's rectangle on the screen, edges excluded.
  bool InArticleArea(const QPoint& global) const;
  // The entry box, or its edit field, is the window's focused control.
  bool EntryHasFocus() const;

  Dictionary& GetDictionary() { return dictionary_; }
  Lookup& GetLookup() { return *lookup_; }

  QWidget* BasePanel = nullptr;
  QWidget* LeftPanel = nullptr;
  QSplitter* Splitter1 = nullptr;
  TComboBox* ComboBox1 = nullptr;
  WordGrid* StringGrid1 = nullptr;
  QToolButton* SpeedButtonHelp = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* Copy1 = nullptr;
  QTimer* TimerHookMouse = nullptr;
  QTimer* TimerFocusWB = nullptr;
  HtmlView* Emb = nullptr;
  QFrame* RightPanel = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void LayoutControls();
  void KeepMinimumOuterSize();
  void BringUpFirstArticle();
  void InstallMouseHook();

  const Edition& edition_;
  Dictionary dictionary_;
  std::unique_ptr<Lookup> lookup_;
  std::unique_ptr<MouseHook> mouse_hook_;
  std::unique_ptr<WheelRouter> wheel_router_;
  QPointer<TAbout1> About1;
  bool form_ready_ = false;
  bool termination_requested_ = false;
  bool history_loaded_ = false;
  bool closed_ = false;
  bool shown_ = false;
};

}  // namespace lexmira
