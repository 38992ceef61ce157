// EntryField: what the system relies on of the entry box: its text, caret and drop-down items.
// The box shows its text and its items in lower case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lexmira {

class EntryField {
 public:
  virtual ~EntryField() = default;

  virtual std::u16string Text() const = 0;
  // Text set by code raises no change event.
  virtual void SetText(std::u16string_view text) = 0;
  // Caret at the end of the text, nothing selected.
  virtual void SetCaretToEnd() = 0;

  virtual int ItemCount() const = 0;
  virtual std::u16string Item(int index) const = 0;
  virtual void InsertItem(int index, std::u16string_view text) = 0;
  virtual void AppendItem(std::u16string_view text) = 0;
  virtual void DeleteItem(int index) = 0;
  // Makes the item the selected one, so that the edit field shows it; raises no change event.
  virtual void SelectItem(int index) = 0;
  virtual std::vector<std::u16string> Items() const = 0;
  virtual void SetItems(const std::vector<std::u16string>& items) = 0;
};

}  // namespace lexmira
