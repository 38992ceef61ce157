// The incremental lookup (ComboBox1Change) and the row selection that shows an article
// (StringGrid1SelectCell), over the entry box, the word list and the article view.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lookup/word_list.h"

namespace lexmira {

class Dictionary;
class EntryField;
class PageView;

class Lookup {
 public:
  // Attaches StringGrid1SelectCell to the grid.
  Lookup(Dictionary& dictionary, Grid& grid, EntryField& entry, PageView& view);
  Lookup(const Lookup&) = delete;
  Lookup& operator=(const Lookup&) = delete;

  // The page frame texts, set once at start-up.
  void SetPageTexts(std::u16string html_head, std::u16string html_tail);

  // On every change of the entry text: selects the first headword that begins with the key.
  void ComboBox1Change();
  // Before a row becomes current: shows that row's article.
  void StringGrid1SelectCell(std::int32_t row);

  WordList& List() { return list_; }
  const std::u16string& CurrentWord() const { return current_word_; }
  std::int32_t ClearEntryOnSelect() const { return clear_entry_on_select_; }

 private:
  Dictionary& dictionary_;
  Grid& grid_;
  EntryField& entry_;
  PageView& view_;
  WordList list_;
  std::u16string html_head_;
  std::u16string html_tail_;
  std::u16string current_word_;
  std::int32_t clear_entry_on_select_ = 1;
};

}  // namespace lexmira
