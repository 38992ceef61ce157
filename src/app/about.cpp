#include "app/about.h"

#include <QDesktopServices>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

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
  Label4 = MakeLabel(
      this,
      QStringLiteral("Другие словари на сайте программы %1:").arg(QString::fromLatin1(kSiteHost)),
      8, 55);
  setFixedSize(280, 130);
  Button1 = new QPushButton(QStringLiteral("Перейти на сайт"), this);
  Button1->setGeometry(81, 85, 118, 22);
  Button1->setDefault(true);
  Button1->setFocus();
  for (QLabel* label : {Label1, Label2, Label3, Label4}) label->setFocusPolicy(Qt::NoFocus);
  connect(Button1, &QPushButton::clicked, this, &TAbout1::Button1Click);
}

void TAbout1::setVisible(bool visible) {
  // Placed before it is shown, so the toolkit's own placement (which leaves the title bar out)
  // does not apply.
  if (visible && !isVisible()) CentreOverOwner();
  QDialog::setVisible(visible);
}

bool TAbout1::event(QEvent* event) {
  // By the first paint the window manager has framed the dialog, and its frame may differ
  // from the owner's (no resize handle, for one).
  if (event->type() == QEvent::Paint && !framed_) {
    framed_ = true;
    QTimer::singleShot(0, this, &TAbout1::CentreOverOwner);
  }
  return QDialog::event(event);
}

// The dialog's frame centred over the owner's frame. Until the window manager has framed the
// dialog, its frame is taken to be as wide as the owner's.
void TAbout1::CentreOverOwner() {
  QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
  if (owner == nullptr) return;
  const auto margins_of = [](const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
  };
  QMargins margins = margins_of(*this);
  if (margins.isNull()) margins = margins_of(*owner);
  const QRect owner_frame = owner->frameGeometry();
  const QSize frame = size().grownBy(margins);
  const QPoint frame_top_left(owner_frame.x() + (owner_frame.width() - frame.width()) / 2,
                              owner_frame.y() + (owner_frame.height() - frame.height()) / 2);
  setGeometry(QRect(frame_top_left + QPoint(margins.left(), margins.top()), size()));
}

void TAbout1::Button1Click() {
  // What the browser makes of the address is its own affair; the dialog stays open.
  QDesktopServices::openUrl(
      QUrl(QStringLiteral("http://%1/otherdic.html").arg(QString::fromLatin1(kSiteHost))));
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
