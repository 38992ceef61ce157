#include "gui/entry_box.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QWheelEvent>

#include "gui/application.h"
#include "gui/qt_text.h"
#include "platform/unicode.h"

namespace lexmira {

namespace {

QString Lower(std::u16string_view text) { return ToQString(LowerCase(text)); }

// The items as the box keeps them, except that the drop-down's rows are given only the drawn
// part of a long item. An editable box reads an item's text through the edit role, which keeps
// the whole: picking an item, Item and Items see all of it.
class ItemModel : public QStandardItemModel {
 public:
  using QStandardItemModel::QStandardItemModel;

  QVariant data(const QModelIndex& index, int role) const override {
    QVariant value = QStandardItemModel::data(index, role);
    if (role == Qt::DisplayRole && value.typeId() == QMetaType::QString) {
      return DrawnText(value.toString());
    }
    return value;
  }
};

}  // namespace

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
  setModel(new ItemModel(this));
  setEditable(true);
  // The form sets the box's width; its size hint must not measure every item, of any length.
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(20);
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);
  setMaxVisibleItems(25);
  // A row too wide for the drop-down runs off its right edge: the part shown of a long item is
  // its beginning, which is also all that is drawn of it.
  view()->setTextElideMode(Qt::ElideRight);
  setDuplicatesEnabled(true);
  // The box's own reaction to the end of an edit (focus out, Return) selects the item that
  // equals the text and reports it as picked: only a real pick is one.
  QObject::disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
  lineEdit()->installEventFilter(this);
  // While the drop-down is open its list holds the keyboard: the box's key rules apply there too.
  view()->installEventFilter(this);
  connect(lineEdit(), &QLineEdit::textEdited, this, &TComboBox::OnUserEdit);
  connect(this, &QComboBox::textActivated, this, [this](const QString&) {
    if (on_change_) RunGuarded(on_change_);
  });
}

void TComboBox::OnUserEdit(const QString& text) {
  const QString lower = Lower(ToU16(text));
  if (lower != text) {
    const int caret = lineEdit()->cursorPosition();
    lineEdit()->setText(lower);
    lineEdit()->setCursorPosition(caret);
  }
  if (on_change_) RunGuarded(on_change_);
}

bool TComboBox::TakeArrowKey(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) {
    return false;
  }
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down) return false;
  event->accept();
  if (type == QEvent::KeyPress) {
    const ArrowKeyEvent arrow{key->key() == Qt::Key_Down, true,
                              (key->modifiers() & Qt::AltModifier) != 0,
                              (key->modifiers() & Qt::KeypadModifier) != 0};
    const ListMove move = ArrowKeyMove(arrow);
    if (move != ListMove::kNone && on_list_move_) RunGuarded([&] { on_list_move_(move); });
  }
  return true;
}

bool TComboBox::KeyEventTaken(QEvent* event) {
  if (TakeArrowKey(event)) return true;
  if (event->type() == QEvent::KeyPress && on_key_down_) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    RunGuarded([&] { on_key_down_(key); });
  }
  return false;
}

// Key events reach either the box or its line edit, whichever holds the focus; a forwarded
// event passes no filter, so each is seen once.
bool TComboBox::event(QEvent* event) { return KeyEventTaken(event) || QComboBox::event(event); }

bool TComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lineEdit() && KeyEventTaken(event)) return true;
  if (watched == view() && KeyEventTaken(event)) return true;
  if (watched == view() && event->type() == QEvent::KeyPress) {
    // Typing goes on into the edit field; Return, Escape and the like stay the list's.
    auto* key = static_cast<QKeyEvent*>(event);
    if (!key->text().isEmpty() && key->text().front().isPrint()) {
      QKeyEvent typed(QEvent::KeyPress, key->key(), key->modifiers(), key->text(),
                      key->isAutoRepeat(), static_cast<ushort>(key->count()));
      lineEdit()->event(&typed);
      return true;
    }
  }
  return QComboBox::eventFilter(watched, event);
}

void TComboBox::enterEvent(QEnterEvent* event) {
  QComboBox::enterEvent(event);
  if (on_mouse_enter_) RunGuarded(on_mouse_enter_);
}

void TComboBox::wheelEvent(QWheelEvent* event) { event->ignore(); }

std::u16string TComboBox::Text() const { return ToU16(currentText()); }

void TComboBox::SetText(std::u16string_view text) { lineEdit()->setText(Lower(text)); }

void TComboBox::SetCaretToEnd() {
  lineEdit()->deselect();
  lineEdit()->setCursorPosition(static_cast<int>(lineEdit()->text().size()));
}

int TComboBox::ItemCount() const { return count(); }

std::u16string TComboBox::Item(int index) const { return ToU16(itemText(index)); }

void TComboBox::InsertItem(int index, std::u16string_view text) {
  const QString keep = lineEdit()->text();
  insertItem(index, Lower(text));
  lineEdit()->setText(keep);
}

void TComboBox::AppendItem(std::u16string_view text) { InsertItem(count(), text); }

void TComboBox::DeleteItem(int index) {
  const QString keep = lineEdit()->text();
  removeItem(index);
  lineEdit()->setText(keep);
}

void TComboBox::SelectItem(int index) {
  setCurrentIndex(index);
  lineEdit()->setText(itemText(index));
}

std::vector<std::u16string> TComboBox::Items() const {
  std::vector<std::u16string> items;
  items.reserve(static_cast<std::size_t>(count()));
  for (int i = 0; i < count(); ++i) items.push_back(ToU16(itemText(i)));
  return items;
}

void TComboBox::SetItems(const std::vector<std::u16string>& items) {
  const QString keep = lineEdit()->text();
  clear();
  QStringList list;
  list.reserve(static_cast<qsizetype>(items.size()));
  for (const auto& item : items) list.append(Lower(item));
  addItems(list);
  setCurrentIndex(-1);
  lineEdit()->setText(keep);
}

}  // namespace lexmira
