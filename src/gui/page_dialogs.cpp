/*
 * Shows a page's message, question and input boxes as modal Qt dialogs and hands the answer back
 * to the caller. The three calls share a count of boxes shown and a stop flag; each checks the
 * flag first, decides whether to offer the checkbox, counts its box, and sets the flag from the
 * checkbox once the box closes. NewPage clears both.
 */
#include "gui/page_dialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

namespace lexmira {

namespace {

const QString& StopText() {
  static const QString text = QStringLiteral("Не показывать больше сообщений этой страницы");
  return text;
}

}  // namespace

void PageDialogs::NewPage() {
  shown_ = 0;
  stopped_ = false;
}

void PageDialogs::Alert(QWidget* parent, const QString& message) {
  if (stopped_) return;
  QMessageBox box(QMessageBox::Information, QStringLiteral("Сообщение страницы"), message,
                  QMessageBox::Ok, parent);
  // The message is the page's text; left to guess the format, Qt could render markup in it.
  box.setTextFormat(Qt::PlainText);
  // Asked before the count goes up: with two boxes already shown, 2 + 1 reaches kOfferFrom and the
  // third gets the checkbox.
  QCheckBox* stop = Offers() ? new QCheckBox(StopText(), &box) : nullptr;
  box.setCheckBox(stop);
  ++shown_;
  box.exec();
  stopped_ = stop != nullptr && stop->isChecked();
}

bool PageDialogs::Confirm(QWidget* parent, const QString& message) {
  if (stopped_) return false;
  QMessageBox box(QMessageBox::Question, QStringLiteral("Вопрос страницы"), message,
                  QMessageBox::Ok | QMessageBox::Cancel, parent);
  box.setTextFormat(Qt::PlainText);
  // Escape or closing the window counts as Cancel, so the page gets false.
  box.setEscapeButton(QMessageBox::Cancel);
  QCheckBox* stop = Offers() ? new QCheckBox(StopText(), &box) : nullptr;
  box.setCheckBox(stop);
  ++shown_;
  const bool ok = box.exec() == QMessageBox::Ok;
  stopped_ = stop != nullptr && stop->isChecked();
  return ok;
}

bool PageDialogs::Prompt(QWidget* parent, const QString& message, const QString& default_value,
                         QString* result) {
  if (stopped_) return false;
  QDialog box(parent);
  box.setWindowTitle(QStringLiteral("Запрос страницы"));
  auto* layout = new QVBoxLayout(&box);
  auto* label = new QLabel(message, &box);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  auto* field = new QLineEdit(default_value, &box);
  layout->addWidget(label);
  layout->addWidget(field);
  QCheckBox* stop = nullptr;
  if (Offers()) {
    stop = new QCheckBox(StopText(), &box);
    layout->addWidget(stop);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
  layout->addWidget(buttons);
  ++shown_;
  const bool ok = box.exec() == QDialog::Accepted;
  stopped_ = stop != nullptr && stop->isChecked();
  // Written on OK only: a cancelled prompt leaves *result untouched, while OK on an empty field
  // returns true with an empty string.
  if (ok) *result = field->text();
  return ok;
}

}  // namespace lexmira
