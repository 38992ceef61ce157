// PageView: what the system relies on of the article view.
#pragma once

#include <string>
#include <string_view>

namespace lexmira {

class PageView {
 public:
  virtual ~PageView() = default;
  // Replaces the whole page with exactly this text; the page text holds from the return on.
  virtual void ShowHtml(std::u16string_view html) = 0;
  // The plain text of the selection, untrimmed; empty with nothing selected or no document.
  virtual std::u16string GetSelectedText() = 0;
  // Moves the keyboard focus into the document; nothing without a document.
  virtual void SetFocusToDoc() = 0;
};

}  // namespace lexmira
