// TAbout1: the About dialog, a fixed dialog with the edition's title and a button that opens
// the program's web page in the default browser.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace lexmira {

struct Edition;

// The program's web site; short enough for Label4 to keep its design width.
inline constexpr const char* kSiteHost = "lexm.test";

class TAbout1 : public QDialog {
  Q_OBJECT

 public:
  TAbout1(const Edition& edition, QWidget* parent);

  void setVisible(bool visible) override;

  QLabel* Label1;
  QLabel* Label2;
  QPushButton* Button1;
  QLabel* Label4;
  QLabel* Label3;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CentreOverOwner();
  void Button1Click();

  bool framed_ = false;  // centred again by its own frame, once the window manager drew it
};

}  // namespace lexmira
