// HtmlView: the article view Emb on Qt WebEngine, behind the PageView port.
#pragma once

#include <QPointer>
#include <QString>
#include <QWebEngineView>
#include <string>
#include <string_view>

#include "ports/page_view.h"

class QMenu;
class QWebEngineProfile;

namespace lexmira {

class HtmlView : public QWebEngineView, public PageView {
  Q_OBJECT

 public:
  // silent: the page's own dialogs (alert, confirm, prompt, script errors) are not shown.
  explicit HtmlView(bool silent, QWidget* parent = nullptr);
  ~HtmlView() override;

  // The menu shown, at the mouse cursor, instead of every context menu of the page.
  void SetPopupMenu(QMenu* menu);
  // Pops that menu up at the mouse cursor, as any menu request of the page does.
  void ShowPopupMenu();

  void ShowHtml(std::u16string_view html) override;
  std::u16string GetSelectedText() override;
  void SetFocusToDoc() override;

  // The text of the last page written; the rendering follows it.
  const std::u16string& PageText() const { return page_text_; }
  bool HasDocument() const { return has_document_; }

  // Ends any wait for the first document and keeps later calls from waiting; for shutdown.
  static void RequestShutdown();

  // The bound of the wait for the first document.
  static constexpr int kDocumentWaitMs = 10000;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Page;

  bool WaitForDocument();
  bool FocusIsInside() const;
  void ForgetDocument();

  QWebEngineProfile* profile_;  // off the record, owned by this view
  QPointer<QMenu> popup_menu_;
  std::u16string page_text_;
  bool has_document_ = false;
  bool blank_requested_ = false;  // "about:blank" has been asked for and not yet replaced
  bool waiting_ = false;
  bool wait_timed_out_ = false;  // a first wait ran out; later calls do not wait again
  // Writes issued and writes the renderer has run; the selection is stale while they differ.
  unsigned writes_issued_ = 0;
  unsigned writes_done_ = 0;
};

}  // namespace lexmira
