// The entry box: an editable combo box whose text and items are lower case, with 25 drop-down
// rows and no completion. A user's edit, or picking an item, raises the change event; text set by
// code does not. Every Up and Down key event is taken before the box's own handling.
#pragma once

#include <QComboBox>
#include <functional>

#include "entry/entry_keys.h"
#include "ports/entry_field.h"

namespace lexmira {

class TComboBox : public QComboBox, public EntryField {
  Q_OBJECT

 public:
  explicit TComboBox(QWidget* parent = nullptr);

  // The change event (ComboBox1Change) and the key-down event (ComboBox1KeyDown, Qt key code).
  void SetOnChange(std::function<void()> handler) { on_change_ = std::move(handler); }
  void SetOnKeyDown(std::function<void(int key)> handler) { on_key_down_ = std::move(handler); }
  // The row move of an Up or Down key (the word list's).
  void SetOnListMove(std::function<void(ListMove)> handler) { on_list_move_ = std::move(handler); }
  void SetOnMouseEnter(std::function<void()> handler) { on_mouse_enter_ = std::move(handler); }

  // EntryField
  std::u16string Text() const override;
  void SetText(std::u16string_view text) override;
  void SetCaretToEnd() override;
  int ItemCount() const override;
  std::u16string Item(int index) const override;
  void InsertItem(int index, std::u16string_view text) override;
  void AppendItem(std::u16string_view text) override;
  void DeleteItem(int index) override;
  void SelectItem(int index) override;
  std::vector<std::u16string> Items() const override;
  void SetItems(const std::vector<std::u16string>& items) override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  // The box never steps through its items by the wheel: the window routes a turn over the
  // focused box to the word list, and an unfocused box lets the turn go.
  void wheelEvent(QWheelEvent* event) override;

 private:
  // True when the event was an Up or Down key event, which is then consumed.
  bool TakeArrowKey(QEvent* event);
  // Raises the key-down event; true when the event was taken.
  bool KeyEventTaken(QEvent* event);
  void OnUserEdit(const QString& text);

  std::function<void()> on_change_;
  std::function<void(int)> on_key_down_;
  std::function<void(ListMove)> on_list_move_;
  std::function<void()> on_mouse_enter_;
};

}  // namespace lexmira
