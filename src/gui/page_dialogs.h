// The page's own dialogs (alert, confirm, prompt) in an edition that shows them. A page that
// keeps asking could hold the program in its boxes for good: from the third box of one page on,
// the box offers to stop that page's boxes, and once the user takes the offer the page's later
// calls return at once, as if no one were there to answer.
#pragma once

#include <QString>

class QWidget;

namespace lexmira {

class PageDialogs {
 public:
  // The box that offers to stop: the third of one page.
  static constexpr int kOfferFrom = 3;

  // A new document: it starts with no boxes shown.
  void NewPage();

  // Each returns as the page's own call does; the parent is the window the box belongs to.
  void Alert(QWidget* parent, const QString& message);
  bool Confirm(QWidget* parent, const QString& message);
  bool Prompt(QWidget* parent, const QString& message, const QString& default_value,
              QString* result);

  bool Stopped() const { return stopped_; }

 private:
  bool Offers() const { return shown_ + 1 >= kOfferFrom; }

  int shown_ = 0;
  bool stopped_ = false;
};

}  // namespace lexmira
