/*
 * Turns a change of the entry text into a selected headword, and a selected row into a displayed
 * article. The typed text is matched against the index and the word list moves its grid to the
 * match. The grid's selection event then comes back into StringGrid1SelectCell, which fetches the
 * article and hands the page to the view. clear_entry_on_select_ tells the two origins apart: 0
 * while the list follows typing, 1 otherwise.
 */
#include "lookup/lookup.h"

#include "lookup/search_key.h"
#include "platform/unicode.h"
#include "ports/entry_field.h"
#include "ports/page_view.h"
#include "store/dictionary.h"
#include "view/page.h"

namespace lexmira {

Lookup::Lookup(Dictionary& dictionary, Grid& grid, EntryField& entry, PageView& view)
    : dictionary_(dictionary),
      grid_(grid),
      entry_(entry),
      view_(view),
      list_(grid, dictionary.Index()) {
  list_.SetSelectHandler([this](std::int32_t row) { StringGrid1SelectCell(row); });
}

void Lookup::SetPageTexts(std::u16string html_head, std::u16string html_tail) {
  html_head_ = std::move(html_head);
  html_tail_ = std::move(html_tail);
}

void Lookup::ComboBox1Change() {
  const bool window_mode = dictionary_.HasLetterRanges();
  std::optional<std::int32_t> match = FindFirstMatch(
      dictionary_.Index(), window_mode ? &dictionary_.Ranges() : nullptr, entry_.Text());
  // Without a match the list, the article and the current word stay as they were.
  if (!match) return;
  // Selections made while the list follows the lookup never clear the entry; restore the flag
  // on every path, an error in the middle of the update included.
  struct ClearEntryGuard {
    std::int32_t& flag;
    ~ClearEntryGuard() { flag = 1; }
  } guard{clear_entry_on_select_};
  clear_entry_on_select_ = 0;
  if (window_mode) {
    list_.ShowWindowAt(*match);
  } else {
    list_.CenterRow(*match);
  }
}

void Lookup::StringGrid1SelectCell(std::int32_t row) {
  // In window mode a row is only an offset: with target 1000 at row 400, row 403 is position 1003.
  const std::int32_t i = dictionary_.HasLetterRanges() ? list_.WindowPositionOfRow(row) : row;
  current_word_ = std::u16string(dictionary_.Index().Headword(i));
  std::u16string article = dictionary_.GetArticle(i);
  const std::u16string cell = grid_.Cell(row);
  if (!SameText(entry_.Text(), cell) && clear_entry_on_select_ == 1) entry_.SetText(u"");
  entry_.SetCaretToEnd();
  view_.ShowHtml(ArticlePage(std::move(article), current_word_.size(), html_head_, html_tail_));
}

}  // namespace lexmira
