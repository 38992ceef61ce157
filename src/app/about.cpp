#include "app/about.h"

#include <QDesktopServices>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <algorithm>

#include "app/edition.h"
#include "gui/qt_text.h"

namespace lexmira {

namespace {

QLabel* MakeLabel(QWidget* parent, const QString& text, int left, int top) {
  auto* label = new QLabel(text, parent);
  label->move(left, top);
  label->adjustSize();  // one line, sized to its text
  return label;
}

QIcon AboutIcon() {
  QIcon icon;
  for (const char* file :
       {":/icons/about-16-16.png", ":/icons/about-48-256.png", ":/icons/about-32-256.png",
        ":/icons/about-16-256.png", ":/icons/about-16-32bit.png"}) {
    icon.addFile(QString::fromLatin1(file));
  }
  return icon;
}

}  // namespace

TAbout1::TAbout1(const Edition& edition, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(QStringLiteral("О программе"));
  setWindowIcon(AboutIcon());
  setAttribute(Qt::WA_DeleteOnClose);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(12);
  setFont(font);

  Label1 = MakeLabel(this, ToQString(edition.about_title), 8, 8);
  Label3 = MakeLabel(this, QStringLiteral("Бесплатная версия"), 8, 27);
  Label2 = MakeLabel(this, QStringLiteral("© Лексмира"), 189, 27);
  Label4 =
      MakeLabel(this, QStringLiteral("Другие словари на сайте программы lexmira.example:"), 8, 55);
  // The design is 280 wide; the site's name makes the last label longer, so the dialog grows
  // to show every label whole, the button staying centred.
  int width = 280;
  for (QLabel* label : {Label1, Label2, Label3, Label4}) {
    width = std::max(width, label->geometry().right() + 1 + 8);
  }
  setFixedSize(width, 130);
  Button1 = new QPushButton(QStringLiteral("Перейти на сайт"), this);
  Button1->setGeometry((width - 118) / 2, 85, 118, 22);
  Button1->setDefault(true);
  Button1->setFocus();
  for (QLabel* label : {Label1, Label2, Label3, Label4}) label->setFocusPolicy(Qt::NoFocus);
  connect(Button1, &QPushButton::clicked, this, &TAbout1::Button1Click);
}

void TAbout1::Button1Click() {
  // What the browser makes of the address is its own affair; the dialog stays open.
  QDesktopServices::openUrl(QUrl(QString::fromLatin1(kOtherDictionariesUrl)));
}

void TAbout1::keyPressEvent(QKeyEvent* event) {
  // No OK or Cancel: Escape does not close the dialog.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace lexmira
