// In-memory entry box and article view for core tests.
#pragma once

#include <string>
#include <vector>

#include "platform/unicode.h"
#include "ports/entry_field.h"
#include "ports/page_view.h"

namespace lexmira::testing {

// Holds its text and items in lower case, as the entry box shows them.
class FakeEntry : public EntryField {
 public:
  std::u16string Text() const override { return text_; }
  void SetText(std::u16string_view text) override {
    text_ = LowerCase(text);
    caret_at_end_ = false;
  }
  void SetCaretToEnd() override {
    caret_at_end_ = true;
    ++caret_moves_;
  }
  int ItemCount() const override { return static_cast<int>(items_.size()); }
  std::u16string Item(int index) const override { return items_.at(index); }
  void InsertItem(int index, std::u16string_view text) override {
    items_.insert(items_.begin() + index, LowerCase(text));
  }
  void AppendItem(std::u16string_view text) override { items_.push_back(LowerCase(text)); }
  void DeleteItem(int index) override { items_.erase(items_.begin() + index); }
  void SelectItem(int index) override {
    selected_ = index;
    text_ = items_.at(index);
  }
  std::vector<std::u16string> Items() const override { return items_; }
  void SetItems(const std::vector<std::u16string>& items) override {
    items_.clear();
    for (const auto& item : items) items_.push_back(LowerCase(item));
  }

  // What the user typed: the text as the box shows it, the caret where typing left it.
  void Type(std::u16string_view text) {
    text_ = LowerCase(text);
    caret_at_end_ = false;
  }
  bool CaretAtEnd() const { return caret_at_end_; }
  int CaretMoves() const { return caret_moves_; }
  int Selected() const { return selected_; }

 private:
  std::u16string text_;
  std::vector<std::u16string> items_;
  bool caret_at_end_ = false;
  int caret_moves_ = 0;
  int selected_ = -1;
};

class FakeView : public PageView {
 public:
  void ShowHtml(std::u16string_view html) override { pages.emplace_back(html); }
  std::u16string GetSelectedText() override { return selection; }
  void SetFocusToDoc() override { ++focus_calls; }

  std::vector<std::u16string> pages;
  std::u16string selection;
  int focus_calls = 0;
};

}  // namespace lexmira::testing
