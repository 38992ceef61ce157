// TAbout1: the About dialog, a fixed dialog with the edition's title and a button that opens
// the program's web page in the default browser.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace lexmira {

struct Edition;

inline constexpr const char* kOtherDictionariesUrl = "http://lexmira.example/otherdic.html";

class TAbout1 : public QDialog {
  Q_OBJECT

 public:
  TAbout1(const Edition& edition, QWidget* parent);

  QLabel* Label1;
  QLabel* Label2;
  QPushButton* Button1;
  QLabel* Label4;
  QLabel* Label3;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Button1Click();
};

}  // namespace lexmira
