// HtmlView: the article view Emb on Qt WebEngine, behind the PageView port. Each page is a
// document of its own, loaded from the application's scheme: nothing of one article (its
// timers, workers, pending navigations, scroll offset, storage) reaches the next.
#pragma once

#include <QElapsedTimer>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "ports/page_view.h"

class QMenu;
class QWebEngineLoadingInfo;
class QWebEngineProfile;

namespace lexmira {

class ArticleSchemeHandler;
class RequestGuard;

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

  // Names each page as it is shown (the headword of its article), for the report on a page
  // that would not render; asked at every ShowHtml.
  void SetPageNameSource(std::function<std::u16string()> source);

  void ShowHtml(std::u16string_view html) override;
  // Asks for the blank first document without waiting for it, so that the renderer starts
  // while the caller does other work; the first ShowHtml then waits for what is left.
  void BeginFirstDocument();
  std::u16string GetSelectedText() override;
  void SetFocusToDoc() override;

  // The selection, if the last double-click in the view fell on it; empty otherwise. Without a
  // double-click since the last call, the selection as GetSelectedText gives it.
  std::u16string SelectedTextAtDoubleClick();

  // The text of the page on screen, or on its way there: the last page shown, until another
  // document (a web page the user went to) replaces it or it fails to load.
  const std::u16string& PageText() const { return page_text_; }
  bool HasDocument() const { return has_document_; }
  // The last page shown has loaded in full.
  bool PageLoaded() const { return issued_ != 0 && finished_ >= issued_; }

  // Ends any wait for the first document and keeps later calls from waiting; for shutdown.
  static void RequestShutdown();

  // The bound of the wait for the first document.
  static constexpr int kDocumentWaitMs = 10000;
  // A page still loading whose renderer has not answered for this long is given up: the
  // renderer is replaced and the report names the page.
  static constexpr int kWatchdogMs = 5000;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Page;

  bool WaitForFirstDocument();
  void LoadPage(std::u16string_view html, std::u16string name);
  bool FocusIsInside() const;

  void OnUrlChanged(const QUrl& url);
  void OnLoadingChanged(const QWebEngineLoadingInfo& info);
  void OnRendererGone();
  void PageFinished(std::uint64_t serial);
  void PageFailed(std::uint64_t serial);
  void Reload(std::uint64_t serial);
  void Report(const QString& message) const;
  QString NameOf(std::uint64_t serial) const;

  void WatchdogTick();
  void Ping();
  void ReplaceHungRenderer();

  void CheckUserLink(const QUrl& url);
  void FollowUserLink();
  void ProbeDoubleClick();

  QWebEngineProfile* profile_;  // off the record, owned by this view
  ArticleSchemeHandler* handler_;
  RequestGuard* guard_;
  QPointer<QMenu> popup_menu_;
  std::function<std::u16string()> page_name_source_;

  std::u16string page_text_;
  bool has_document_ = false;
  bool waiting_ = false;
  bool wait_timed_out_ = false;  // a first wait ran out; later calls do not wait again

  // Pages by serial: the last one asked for, the last committed to the renderer, the last
  // loaded in full. The selection belongs to an old page until the last one is committed.
  std::uint64_t issued_ = 0;
  std::uint64_t committed_ = 0;
  std::uint64_t finished_ = 0;
  std::map<std::uint64_t, std::u16string> names_;  // of the pages not yet replaced
  bool article_on_screen_ = false;                 // an article is on screen or on its way
  bool foreign_on_screen_ = false;                 // a document the user went to is committed
  bool user_link_pending_ = false;                 // the view is loading a link the user clicked
  std::uint64_t retried_ = 0;                      // the page already given a second load
  QUrl document_url_;             // of the document in the renderer, anchor left out
  bool selection_known_ = false;  // the renderer has told that document's selection

  // The watchdog runs while a page is loading; the renderer's answers to its pings show it is
  // alive.
  QTimer watchdog_;
  QElapsedTimer last_sign_of_life_;
  bool ping_pending_ = false;
  bool dialog_open_ = false;
  std::uint64_t hung_ = 0;  // the page whose renderer is being replaced

  // A link the page tried to follow: refused, then checked with the page's guard.
  unsigned link_checks_ = 0;
  QUrl link_refused_;
  bool link_refusal_over_ = false;
  QUrl link_clicked_;  // the user did click it

  // The last double-click, in the page's coordinates, and the probes of the selection for it.
  bool double_click_pending_ = false;
  std::uint64_t double_click_page_ = 0;
  QPointF double_click_at_;
  unsigned probes_issued_ = 0;
  unsigned probes_answered_ = 0;
  bool probe_hit_ = false;
};

}  // namespace lexmira
