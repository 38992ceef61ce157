#include "gui/html_view.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlScheme>
#include <algorithm>
#include <vector>

#include "gui/application.h"
#include "gui/article_scheme.h"
#include "gui/page_dialogs.h"
#include "gui/page_scripts.h"
#include "gui/qt_text.h"
#include "platform/errors.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/types.h>
#endif

namespace lexmira {
namespace {

// Schemes a page may navigate to; file: and every external protocol are left out.
constexpr const char* kNavigableSchemes[] = {"about", "http", "https", "data", "blob"};

// How often the watchdog looks, and asks the renderer for a sign of life.
constexpr int kWatchdogTickMs = 500;

bool g_shutting_down = false;
std::vector<QEventLoop*> g_waits;  // the waits for a first document now running

bool ShuttingDown() { return g_shutting_down || QCoreApplication::closingDown(); }

bool IsWebScheme(const QString& scheme) {
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool IsCtrlN(const QEvent* event) {
  const auto* key = static_cast<const QKeyEvent*>(event);
  return key->key() == Qt::Key_N && key->modifiers() == Qt::ControlModifier;
}

// Ends a renderer that no longer answers; the engine then starts a fresh one for the next load.
bool TerminateRenderer(qint64 pid) {
#ifdef _WIN32
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return false;
  const bool ended = TerminateProcess(process, 1) != 0;
  CloseHandle(process);
  return ended;
#else
  return ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
#endif
}

}  // namespace

// The page's own dialogs, new windows, file choosers and navigation, as the view allows them.
class HtmlView::Page : public QWebEnginePage {
 public:
  Page(QWebEngineProfile* profile, bool silent, HtmlView* view)
      : QWebEnginePage(profile, view), silent_(silent), view_(view) {}

  PageDialogs& Dialogs() { return dialogs_; }

 protected:
  void javaScriptAlert(const QUrl&, const QString& message) override {
    if (silent_) return;
    DialogScope scope(*view_);
    dialogs_.Alert(view_->window(), message);
  }
  bool javaScriptConfirm(const QUrl&, const QString& message) override {
    // The engine asks this way whether to leave a page; the view always leaves.
    if (message == LeaveQuestion()) return true;
    if (silent_) return false;
    DialogScope scope(*view_);
    return dialogs_.Confirm(view_->window(), message);
  }
  bool javaScriptPrompt(const QUrl&, const QString& message, const QString& default_value,
                        QString* result) override {
    if (silent_) return false;
    DialogScope scope(*view_);
    return dialogs_.Prompt(view_->window(), message, default_value, result);
  }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                int line, const QString& source) override {
    QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
    // Only uncaught exceptions count as script errors; console.error output is the page's own.
    if (silent_ || level != ErrorMessageLevel || !message.startsWith(QLatin1String("Uncaught")))
      return;
    auto* box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Ошибка сценария"),
                        QStringLiteral("Сценарий страницы завершился с ошибкой:\n%1\nСтрока %2.")
                            .arg(message)
                            .arg(line),
                        QMessageBox::Ok, view_->window());
    // Not modal: the error may come while ShowHtml waits, and a nested loop here helps nobody.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
  }
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
  QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override {
    return {};
  }
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool main_frame) override {
    const QString scheme = url.scheme();
    if (scheme == QLatin1String(kArticleScheme)) {
      // Only the view's own loads; a page once replaced is not gone back to.
      return type == NavigationTypeTyped && main_frame && ArticleSerial(url) == view_->issued_;
    }
    if (std::none_of(std::begin(kNavigableSchemes), std::end(kNavigableSchemes),
                     [&](const char* allowed) { return scheme == QLatin1String(allowed); })) {
      return false;
    }
    if (type == NavigationTypeTyped) return true;  // the application's own loads
    // A web page the user went to navigates as in any browser.
    if (!view_->article_on_screen_) return true;
    if (main_frame && type == NavigationTypeRedirect && view_->user_link_pending_) return true;
    // An article's frames may hold content of the page's own, never a web address.
    if (!main_frame) return !IsWebScheme(scheme);
    // Whatever the article's document starts by itself is refused; a link the user clicked is
    // loaded by the view once the page's guard confirms the click.
    if (type == NavigationTypeLinkClicked) view_->CheckUserLink(url);
    return false;
  }

 private:
  // The text the engine's own "leave this page?" question comes with.
  static QString LeaveQuestion() {
    return QCoreApplication::translate(
        "QWebEnginePage",
        "Are you sure you want to leave this page? Changes that you made may not be saved.");
  }

  // The page waits on the user while its box is open: that is no hang.
  class DialogScope {
   public:
    explicit DialogScope(HtmlView& view) : view_(&view) { view_->dialog_open_ = true; }
    ~DialogScope() {
      if (!view_) return;
      view_->dialog_open_ = false;
      view_->last_sign_of_life_.restart();
    }
    DialogScope(const DialogScope&) = delete;
    DialogScope& operator=(const DialogScope&) = delete;

   private:
    QPointer<HtmlView> view_;
  };

  bool silent_;
  HtmlView* view_;
  PageDialogs dialogs_;
};

HtmlView::HtmlView(bool silent, QWidget* parent)
    : QWebEngineView(parent),
      profile_(new QWebEngineProfile(this)),
      handler_(new ArticleSchemeHandler(this)),
      guard_(new RequestGuard(this)) {
  if (QWebEngineUrlScheme::schemeByName(kArticleScheme).name().isEmpty())
    qWarning("HtmlView: RegisterArticleScheme() was not called before the application object");
  profile_->installUrlSchemeHandler(kArticleScheme, handler_);
  profile_->setUrlRequestInterceptor(guard_);
  connect(profile_, &QWebEngineProfile::downloadRequested,
          [](QWebEngineDownloadRequest* download) { download->cancel(); });

  auto* page = new Page(profile_, silent, this);
  QWebEngineSettings* settings = page->settings();
  using S = QWebEngineSettings;
  const std::pair<S::WebAttribute, bool> attributes[] = {
      {S::JavascriptEnabled, true},  // pod_cat and the articles' own script
      {S::JavascriptCanOpenWindows, false},
      {S::JavascriptCanAccessClipboard, false},
      {S::JavascriptCanPaste, false},
      {S::AllowWindowActivationFromJavaScript, false},
      {S::LocalContentCanAccessFileUrls, false},
      {S::LocalContentCanAccessRemoteUrls, false},
      {S::LocalStorageEnabled, false},
      {S::PluginsEnabled, false},
      {S::PdfViewerEnabled, false},
      {S::FullScreenSupportEnabled, false},
      {S::ScreenCaptureEnabled, false},
      {S::HyperlinkAuditingEnabled, false},
      {S::DnsPrefetchEnabled, false},
      {S::NavigateOnDropEnabled, false},  // a dropped file would open it in the view
      {S::FocusOnNavigationEnabled, false},
      {S::AutoLoadIconsForPage, false},
      {S::TouchIconsEnabled, false},
  };
  for (const auto& [attribute, on] : attributes) settings->setAttribute(attribute, on);
  settings->setUnknownUrlSchemePolicy(S::DisallowUnknownUrlSchemes);

  QWebEngineScript guard_script;
  guard_script.setName(QStringLiteral("lexmira-guard"));
  guard_script.setSourceCode(GuardScript());
  guard_script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  guard_script.setWorldId(QWebEngineScript::ApplicationWorld);
  page->scripts().insert(guard_script);

  connect(page, &QWebEnginePage::featurePermissionRequested,
          [page](const QUrl& origin, QWebEnginePage::Feature feature) {
            page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
          });
  connect(page, &QWebEnginePage::fileSystemAccessRequested,
          [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
  connect(page, &QWebEnginePage::registerProtocolHandlerRequested,
          [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
  connect(page, &QWebEnginePage::fullScreenRequested,
          [](QWebEngineFullScreenRequest request) { request.reject(); });
  connect(page, &QWebEnginePage::urlChanged, this, &HtmlView::OnUrlChanged);
  connect(page, &QWebEnginePage::loadingChanged, this, &HtmlView::OnLoadingChanged);
  connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] { OnRendererGone(); });
  connect(page, &QWebEnginePage::selectionChanged, this, [this] {
    selection_known_ = true;
    if (double_click_pending_) ProbeDoubleClick();
  });
  setPage(page);

  watchdog_.setInterval(kWatchdogTickMs);
  connect(&watchdog_, &QTimer::timeout, this, &HtmlView::WatchdogTick);

  setFocusPolicy(Qt::ClickFocus);
  setContextMenuPolicy(Qt::DefaultContextMenu);
}

HtmlView::~HtmlView() {
  // The page must go before the profile it was made with.
  delete page();
}

void HtmlView::SetPopupMenu(QMenu* menu) { popup_menu_ = menu; }

void HtmlView::SetPageNameSource(std::function<std::u16string()> source) {
  page_name_source_ = std::move(source);
}

void HtmlView::RequestShutdown() {
  g_shutting_down = true;
  for (QEventLoop* loop : g_waits) loop->quit();
}

void HtmlView::ShowHtml(std::u16string_view html) {
  if (!has_document_ && !WaitForFirstDocument()) return;
  page_text_.assign(html);
  LoadPage(html, page_name_source_ ? page_name_source_() : std::u16string());
}

void HtmlView::LoadPage(std::u16string_view html, std::u16string name) {
  const std::uint64_t serial = ++issued_;
  handler_->SetPage(serial, ServedPage(html));
  names_[serial] = std::move(name);
  article_on_screen_ = true;
  user_link_pending_ = false;
  link_clicked_.clear();
  page()->load(ArticleUrl(serial));
  if (!watchdog_.isActive() && hung_ == 0) {
    last_sign_of_life_.start();
    watchdog_.start();
  }
}

void HtmlView::BeginFirstDocument() {
  if (issued_ == 0 && !ShuttingDown()) LoadPage(u"", {});
}

// Start-up's first call: a blank document first, waited for (bounded), as the page is then.
bool HtmlView::WaitForFirstDocument() {
  if (ShuttingDown()) return false;
  if (issued_ == 0) LoadPage(u"", {});
  // A call nested in the wait, or after a wait that ran out, writes only when the document came.
  if (waiting_ || wait_timed_out_) return has_document_;

  QPointer<HtmlView> self(this);
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  connect(page(), &QWebEnginePage::loadingChanged, &loop, &QEventLoop::quit);
  connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
  connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
  g_waits.push_back(&loop);
  waiting_ = true;
  deadline.start(kDocumentWaitMs);
  bool ended = false;
  while (!ended) {
    // exec returns at once, not 0, when the application is quitting.
    const bool quitting = loop.exec() != 0;
    if (!self) break;
    ended = has_document_ || quitting || ShuttingDown() || !deadline.isActive();
  }
  g_waits.erase(std::find(g_waits.begin(), g_waits.end(), &loop));
  if (!self) return false;
  waiting_ = false;
  if (!has_document_ && !deadline.isActive()) wait_timed_out_ = true;
  return has_document_ && !ShuttingDown();
}

// The engine reports a new document in the view when it commits it, before its script runs.
void HtmlView::OnUrlChanged(const QUrl& url) {
  // A new document, not a move to an anchor of the same one: its selection is not known yet.
  const QUrl document = url.adjusted(QUrl::RemoveFragment);
  if (document != document_url_) {
    document_url_ = document;
    selection_known_ = false;
    static_cast<Page*>(page())->Dialogs().NewPage();
  }
  const std::uint64_t serial = ArticleSerial(url);
  if (serial != 0) {
    if (serial != committed_) {
      committed_ = serial;
      names_.erase(names_.begin(), names_.lower_bound(serial));
    }
    foreign_on_screen_ = false;
    return;
  }
  if (url.isEmpty() || !article_on_screen_) return;
  // A document the user went to by a link: the article's text is no longer what is shown.
  article_on_screen_ = false;
  user_link_pending_ = false;
  foreign_on_screen_ = true;
  page_text_.clear();
}

void HtmlView::OnLoadingChanged(const QWebEngineLoadingInfo& info) {
  if (info.url() == link_refused_ && (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus ||
                                      info.status() == QWebEngineLoadingInfo::LoadFailedStatus)) {
    link_refused_.clear();
    link_refusal_over_ = true;
    FollowUserLink();
  }
  const std::uint64_t serial = ArticleSerial(info.url());
  if (serial == 0) return;
  switch (info.status()) {
    case QWebEngineLoadingInfo::LoadSucceededStatus:
      PageFinished(serial);
      break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
      // A load that a newer one cut short, or that ended with its renderer, is no failure of
      // the page.
      if (serial == issued_ && hung_ == 0 && info.errorCode() != -3 /* aborted */)
        PageFailed(serial);
      break;
    default:
      break;
  }
}

void HtmlView::PageFinished(std::uint64_t serial) {
  finished_ = std::max(finished_, serial);
  if (serial == committed_) selection_known_ = true;
  has_document_ = true;
  last_sign_of_life_.restart();
  if (finished_ >= issued_) watchdog_.stop();
}

// The latest page did not load: it gets one more, fresh load; then it is given up and reported.
void HtmlView::PageFailed(std::uint64_t serial) {
  if (retried_ != serial) {
    retried_ = serial;
    Reload(serial);
    return;
  }
  watchdog_.stop();
  const QString name = NameOf(serial);
  Report(name.isEmpty() ? QStringLiteral("Страницу статьи не удалось показать")
                        : QStringLiteral("Статью «%1» не удалось показать").arg(name));
  // What is left on screen is no article: a blank page takes its place (unless the blank page
  // is what failed).
  if (!page_text_.empty()) {
    page_text_.clear();
    LoadPage(u"", {});
  }
}

// The page loads again, as a document of its own, the watchdog over it.
void HtmlView::Reload(std::uint64_t serial) {
  finished_ = std::min(finished_, serial - 1);
  page()->load(ArticleUrl(serial));
  last_sign_of_life_.start();
  watchdog_.start();
}

void HtmlView::OnRendererGone() {
  ping_pending_ = false;
  committed_ = 0;  // nothing of the old renderer is on screen any more
  document_url_.clear();
  selection_known_ = false;
  if (hung_ != 0) {
    // The view ended it: the page asked for last shows in the fresh renderer, unless it is the
    // one that hung.
    const std::uint64_t culprit = hung_;
    hung_ = 0;
    if (issued_ != culprit && article_on_screen_) {
      Reload(issued_);
    } else {
      LoadPage(u"", {});
    }
    return;
  }
  // It crashed: the page on its way loads once more in a fresh renderer.
  if (issued_ != 0 && article_on_screen_) PageFailed(issued_);
}

void HtmlView::Report(const QString& message) const {
  // Queued: the report's box waits for the user, and the view goes on meanwhile.
  QTimer::singleShot(0, qApp,
                     [message] { Application::ShowException(Exception(message.toStdString())); });
}

QString HtmlView::NameOf(std::uint64_t serial) const {
  const auto it = names_.find(serial);
  return it == names_.end() ? QString() : ToQString(it->second);
}

void HtmlView::WatchdogTick() {
  if (finished_ >= issued_ || hung_ != 0) {
    watchdog_.stop();
    return;
  }
  if (dialog_open_) return;
  if (last_sign_of_life_.elapsed() >= kWatchdogMs) {
    ReplaceHungRenderer();
    return;
  }
  if (!ping_pending_) Ping();
}

// The answer is a sign of life; it also tells when the page has loaded, should the engine's own
// report of it be lost (a navigation the page tried during its load takes its place).
void HtmlView::Ping() {
  ping_pending_ = true;
  QPointer<HtmlView> self(this);
  page()->runJavaScript(QStringLiteral("[location.href, document.readyState]"),
                        QWebEngineScript::ApplicationWorld, [self](const QVariant& answer) {
                          if (!self) return;
                          self->ping_pending_ = false;
                          self->last_sign_of_life_.restart();
                          const QVariantList state = answer.toList();
                          if (state.size() != 2 || state[1].toString() != QLatin1String("complete"))
                            return;
                          const std::uint64_t serial = ArticleSerial(QUrl(state[0].toString()));
                          if (serial != 0 && serial == self->issued_) self->PageFinished(serial);
                        });
}

// The renderer has not answered for the watchdog's span while a page was loading: the page in
// it (the last one the renderer committed) is what holds it.
void HtmlView::ReplaceHungRenderer() {
  watchdog_.stop();
  const qint64 pid = page()->renderProcessPid();
  if (pid <= 0 || !TerminateRenderer(pid)) return;  // the watchdog looks again at the next load
  hung_ = committed_ != 0 ? committed_ : issued_;
  if (foreign_on_screen_) return;            // a web page the user went to: no article to name
  if (hung_ == issued_) page_text_.clear();  // it is not shown again
  const QString name = NameOf(hung_);
  const QString seconds = QString::number(kWatchdogMs / 1000);
  Report(name.isEmpty()
             ? QStringLiteral("Страница статьи не отвечала %1 с и была закрыта").arg(seconds)
             : QStringLiteral("Статья «%1» не отобразилась: её страница не отвечала %2 с "
                              "и была закрыта")
                   .arg(name, seconds));
}

// The page's own try at the link was refused; the view loads the link itself once the page's
// guard confirms the user clicked it, and once the engine is done with the refused try (a load
// started before would be stopped with it).
void HtmlView::CheckUserLink(const QUrl& url) {
  const std::uint64_t serial = issued_;
  const unsigned check = ++link_checks_;
  link_refused_ = url;
  link_refusal_over_ = false;
  link_clicked_.clear();
  QPointer<HtmlView> self(this);
  page()->runJavaScript(
      QStringLiteral("window.lexmiraTakeLink ? lexmiraTakeLink(%1) : false")
          .arg(JsStringLiteral(url.toString(QUrl::FullyEncoded))),
      QWebEngineScript::ApplicationWorld, [self, url, serial, check](const QVariant& clicked) {
        // Too late once another article was asked for.
        if (!self || !clicked.toBool() || self->issued_ != serial || check != self->link_checks_)
          return;
        self->link_clicked_ = url;
        self->FollowUserLink();
      });
  // Should the engine say nothing more of the refused try.
  QTimer::singleShot(kWatchdogTickMs, this, [this, check] {
    if (check != link_checks_) return;
    link_refusal_over_ = true;
    FollowUserLink();
  });
}

void HtmlView::FollowUserLink() {
  if (link_clicked_.isEmpty() || !link_refusal_over_ || !article_on_screen_) return;
  const QUrl url = link_clicked_;
  link_clicked_.clear();
  ++link_checks_;  // this check is done
  user_link_pending_ = true;
  page()->load(url);
}

std::u16string HtmlView::GetSelectedText() {
  // Until the last page is in the renderer, and the renderer has told its selection (or the
  // page has loaded), what the engine holds is the selection of a page already replaced.
  if (!has_document_ || committed_ != issued_ || !selection_known_) return {};
  return ToU16(page()->selectedText());
}

std::u16string HtmlView::SelectedTextAtDoubleClick() {
  if (!double_click_pending_) return GetSelectedText();
  double_click_pending_ = false;
  // The last probe answered, for this page, and found the point on the selection.
  if (double_click_page_ != committed_ || probes_answered_ != probes_issued_ || !probe_hit_)
    return {};
  return GetSelectedText();
}

void HtmlView::ProbeDoubleClick() {
  const unsigned probe = ++probes_issued_;
  QPointer<HtmlView> self(this);
  page()->runJavaScript(
      QString::fromLatin1(kSelectionHoldsPoint).arg(double_click_at_.x()).arg(double_click_at_.y()),
      QWebEngineScript::ApplicationWorld, [self, probe](const QVariant& hit) {
        if (!self || probe != self->probes_issued_) return;
        self->probes_answered_ = probe;
        self->probe_hit_ = hit.toBool();
      });
}

void HtmlView::SetFocusToDoc() {
  if (!has_document_) return;
  setFocus(Qt::OtherFocusReason);  // the focus proxy, the engine's render widget, takes it
}

bool HtmlView::FocusIsInside() const {
  const QWidget* focused = window()->focusWidget();
  return focused != nullptr && (focused == this || isAncestorOf(focused));
}

void HtmlView::ShowPopupMenu() {
  if (popup_menu_) popup_menu_->popup(QCursor::pos());
}

void HtmlView::contextMenuEvent(QContextMenuEvent* event) {
  // Every menu request of the page ends here; the engine's own menu is never built.
  ShowPopupMenu();
  event->accept();
}

bool HtmlView::event(QEvent* event) {
  // The engine puts its render widget in as a child and sends it all input: watch it there.
  if (event->type() == QEvent::ChildAdded) {
    QObject* child = static_cast<QChildEvent*>(event)->child();
    if (child->isWidgetType()) child->installEventFilter(this);
  } else if (event->type() == QEvent::ChildPolished) {
    // Polished after its constructor chose its own policy: no tab stop, click and code only.
    QObject* child = static_cast<QChildEvent*>(event)->child();
    if (child->isWidgetType()) static_cast<QWidget*>(child)->setFocusPolicy(Qt::ClickFocus);
  }
  return QWebEngineView::event(event);
}

bool HtmlView::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      if (IsCtrlN(event)) {
        event->accept();  // keeps window shortcuts on Ctrl+N from firing in the article
        return true;
      }
      break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      if (IsCtrlN(event)) return true;
      break;
    case QEvent::Wheel:
      // A turn with the focus elsewhere only brings the focus in; the following turns scroll.
      if (!FocusIsInside()) {
        SetFocusToDoc();
        return true;
      }
      break;
    case QEvent::MouseButtonDblClick: {
      const auto* mouse = static_cast<const QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      // Where the engine will select; the selection is asked whether it holds the point.
      double_click_pending_ = true;
      double_click_page_ = committed_;
      double_click_at_ = mouse->position() / page()->zoomFactor();
      ProbeDoubleClick();
      break;
    }
    default:
      break;
  }
  return QWebEngineView::eventFilter(watched, event);
}

}  // namespace lexmira
