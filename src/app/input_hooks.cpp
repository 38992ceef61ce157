/*
 * Three event filters on the whole application see mouse input before the widgets do and either
 * withhold it (true) or let it go on (false). WbPopup replaces the toolkit's right-button menu
 * over an article view with the view's own, MouseHook starts a form timer on a left double click
 * in the article area, and WheelRouter sends wheel turns to the control with the focus. Each is
 * active from its construction to its destruction. The latter two keep a reference to the form,
 * which must outlive them.
 */
#include "app/input_hooks.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include "app/main_form.h"
#include "entry/entry_keys.h"
#include "gui/application.h"
#include "gui/html_view.h"
#include "gui/word_grid.h"

namespace lexmira {

// The search starts at the widget itself and climbs through its parents, so a child inside the
// view finds it too; a null widget gives null.
HtmlView* ArticleViewOf(QWidget* widget) {
  for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (auto* view = qobject_cast<HtmlView*>(w)) return view;
  }
  return nullptr;
}

WbPopup::WbPopup() { qApp->installEventFilter(this); }

WbPopup::~WbPopup() { qApp->removeEventFilter(this); }

bool WbPopup::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
      type != QEvent::ContextMenu) {
    return false;
  }
  // The filter also sees events sent to objects that are not widgets, and the casts of watched
  // below rely on this check.
  if (!watched->isWidgetType()) return false;
  if (type == QEvent::ContextMenu) {
    // The toolkit's own menu request that follows a withheld press is withheld as well.
    auto* menu = static_cast<QContextMenuEvent*>(event);
    // Only requests raised by the mouse are withheld; one made from the keyboard still goes
    // through.
    return pressed_view_ && menu->reason() == QContextMenuEvent::Mouse &&
           ArticleViewOf(static_cast<QWidget*>(watched)) == pressed_view_;
  }
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::RightButton) return false;
  const QPoint global = mouse->globalPosition().toPoint();
  // The view is looked up under the pointer, since a release can be delivered to the widget that
  // took the press even when the pointer has left it.
  HtmlView* view = ArticleViewOf(QApplication::widgetAt(global));
  if (type == QEvent::MouseButtonPress) {
    if (view == nullptr) return false;
    pressed_view_ = view;
    return true;
  }
  // The release goes on unchanged; the view answers it with its menu. Until that answer, the
  // toolkit's own request that a release may raise is withheld like the press's.
  if (pressed_view_ && view == pressed_view_) {
    // The menu waits for the next turn of the event loop, so pressed_view_ stays set while the
    // release and any menu request it raises are handled. It is cleared before the menu opens, and
    // the QPointer copy covers a view deleted in the meantime.
    QTimer::singleShot(0, this, [this] {
      const QPointer<HtmlView> target = pressed_view_;
      pressed_view_ = nullptr;
      if (target) target->ShowPopupMenu();
    });
    return false;
  }
  // A release away from the pressed view cancels the menu.
  pressed_view_ = nullptr;
  return false;
}

MouseHook::MouseHook(TForm1& form) : form_(form) { qApp->installEventFilter(this); }

MouseHook::~MouseHook() { qApp->removeEventFilter(this); }

bool MouseHook::eventFilter(QObject*, QEvent* event) {
  // A running timer is left alone, because starting it again would restart its countdown. The
  // double click itself is never withheld.
  if (event->type() == QEvent::MouseButtonDblClick &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      form_.InArticleArea(QCursor::pos()) && !form_.TimerHookMouse->isActive()) {
    form_.TimerHookMouse->start();
  }
  return false;
}

WheelRouter::WheelRouter(TForm1& form) : form_(form) { qApp->installEventFilter(this); }

WheelRouter::~WheelRouter() { qApp->removeEventFilter(this); }

bool WheelRouter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Wheel || !watched->isWidgetType()) return false;
  // An open popup, such as a drop-down list, keeps its own wheel turns.
  if (QApplication::activePopupWidget() != nullptr) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != &form_) return false;
  auto* wheel = static_cast<QWheelEvent*>(event);
  const QPointF global = wheel->globalPosition();
  if (form_.InArticleArea(global.toPoint())) return false;
  if (form_.EntryHasFocus()) {
    const int delta = wheel->angleDelta().y();
    RunGuarded([&] { MoveListRow(*form_.StringGrid1, WheelMove(delta)); });
    return true;
  }
  // The turn belongs to the focused control, wherever the pointer is.
  QWidget* focus = QApplication::focusWidget();
  // A turn already on its way to the focused control or a child of it passes. This also ends the
  // routing: the event sent below comes through this filter again, with the focused control or its
  // viewport as watched, and must not be sent once more.
  if (focus == nullptr || focus->window() != &form_ || focus == widget ||
      focus->isAncestorOf(widget)) {
    return false;
  }
  // A scroll area takes its turns through its viewport.
  QWidget* target = focus;
  if (auto* area = qobject_cast<QAbstractScrollArea*>(focus)) target = area->viewport();
  // The local position is worked out anew for the target and may lie outside it, as the pointer
  // can be elsewhere; the global position stays as it was.
  QWheelEvent routed(target->mapFromGlobal(global), global, wheel->pixelDelta(),
                     wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(),
                     wheel->inverted(), wheel->source());
  QApplication::sendEvent(target, &routed);
  return true;
}

}  // namespace lexmira
