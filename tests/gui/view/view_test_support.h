// Helpers for driving a real HtmlView in the web engine: a window as the main window has it,
// pages shown and waited for, and a watcher of the dialogs and menus that appear.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QVBoxLayout>
#include <QVariant>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/html_view.h"
#include "support/qt_support.h"
#include "view/page.h"

namespace lexmira::testing {

inline QString JsString(HtmlView& view, const QString& script) {
  return RunJs(view, script).toString();
}

inline std::u16string Article(std::u16string_view fragment) {
  return ComposePage(kHtmlHead, fragment, kHtmlTail);
}

// Records every dialog and menu that is shown. Dialogs are closed again at once; a box that
// offers to stop the page's boxes has the offer taken when take_offer is set.
class ShownWatcher : public QObject {
 public:
  ShownWatcher() { qApp->installEventFilter(this); }
  ~ShownWatcher() override { qApp->removeEventFilter(this); }

  std::vector<QString> dialog_texts;
  std::vector<bool> offered;  // per dialog: it offered to stop the page's dialogs
  std::vector<QMenu*> menus;
  bool take_offer = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    if (auto* box = qobject_cast<QMessageBox*>(watched)) {
      dialog_texts.push_back(box->text());
    } else if (auto* dialog = qobject_cast<QDialog*>(watched)) {
      dialog_texts.push_back(dialog->windowTitle());
    }
    if (auto* dialog = qobject_cast<QDialog*>(watched)) {
      QCheckBox* stop = dialog->findChild<QCheckBox*>();
      offered.push_back(stop != nullptr);
      if (stop != nullptr && take_offer) stop->setChecked(true);
      QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    }
    if (auto* menu = qobject_cast<QMenu*>(watched)) menus.push_back(menu);
    return false;
  }
};

// A window as the main window has it: the entry box, the article view and another control.
class ViewTest : public ::testing::Test {
 protected:
  void Open(bool silent = true) {
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    entry_ = new QLineEdit(window_.get());
    view_ = new HtmlView(silent, window_.get());
    other_ = new QLineEdit(window_.get());
    layout->addWidget(entry_);
    layout->addWidget(view_, 1);
    layout->addWidget(other_);
    window_->resize(500, 400);
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    entry_->setFocus();
  }

  // Shows the page and waits until the renderer has loaded it.
  void Show(std::u16string_view html, int bound_ms = kEngineWaitMs) {
    view_->ShowHtml(html);
    ASSERT_TRUE(view_->HasDocument());
    ASSERT_TRUE(WaitUntil([&] { return view_->PageLoaded(); }, bound_ms));
  }

  QWidget* Proxy() const { return view_->focusProxy() ? view_->focusProxy() : view_; }

  // The centre of the element with this id, in the view's render widget.
  QPoint CentreOf(const QString& id) {
    const QVariantList xy =
        RunJs(*view_, QStringLiteral("(function(){var r=document.getElementById('%1')"
                                     ".getBoundingClientRect();return [r.left+r.width/2,"
                                     "r.top+r.height/2];})()")
                          .arg(id))
            .toList();
    EXPECT_EQ(xy.size(), 2);
    return xy.size() == 2 ? QPoint(xy[0].toInt(), xy[1].toInt()) : QPoint();
  }

  // A click as a person makes it, at a point of the render widget.
  void ClickAt(QPoint at) {
    QCursor::setPos(Proxy()->mapToGlobal(at));
    QTest::mouseMove(Proxy(), at);
    QTest::mouseClick(Proxy(), Qt::LeftButton, Qt::NoModifier, at);
  }

  // The page's body text, empty while it has none.
  QString BodyText() {
    return RunJs(*view_, QStringLiteral("document.body ? document.body.innerText : ''")).toString();
  }

  std::unique_ptr<QWidget> window_;
  QLineEdit* entry_ = nullptr;
  HtmlView* view_ = nullptr;
  QLineEdit* other_ = nullptr;
};

}  // namespace lexmira::testing
