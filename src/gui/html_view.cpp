#include "gui/html_view.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <algorithm>
#include <vector>

#include "gui/qt_text.h"

namespace lexmira {
namespace {

// Writing into the open document replaces it whole and keeps the page free of the data-URL
// limit of setHtml; %1 is the page as a string literal.
constexpr char kWritePageScript[] = "document.open();document.write(%1);document.close();";

// Schemes a page may navigate to; file: and every external protocol are left out.
constexpr const char* kNavigableSchemes[] = {"about", "http", "https", "data", "blob"};

bool g_shutting_down = false;
std::vector<QEventLoop*> g_waits;  // the waits for a first document now running

bool ShuttingDown() { return g_shutting_down || QCoreApplication::closingDown(); }

// The text as a double-quoted JavaScript literal. Line terminators and controls would end or
// corrupt the literal; lone surrogates are escaped too, so the script itself is valid UTF-16.
QString JsStringLiteral(std::u16string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  QString out;
  out.reserve(static_cast<qsizetype>(text.size() + text.size() / 16 + 2));
  out += u'"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool low = c >= 0xDC00 && c <= 0xDFFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out += QChar(c);
      out += QChar(text[++i]);
    } else if (c == u'"' || c == u'\\') {
      out += u'\\';
      out += QChar(c);
    } else if (c < 0x20 || c == 0x2028 || c == 0x2029 || high || low) {
      const char16_t digits[] = {u'\\',
                                 u'u',
                                 char16_t(kHex[c >> 12]),
                                 char16_t(kHex[(c >> 8) & 15]),
                                 char16_t(kHex[(c >> 4) & 15]),
                                 char16_t(kHex[c & 15])};
      out += QStringView(digits, 6);
    } else {
      out += QChar(c);
    }
  }
  out += u'"';
  return out;
}

bool IsCtrlN(const QEvent* event) {
  const auto* key = static_cast<const QKeyEvent*>(event);
  return key->key() == Qt::Key_N && key->modifiers() == Qt::ControlModifier;
}

}  // namespace

// The page's own dialogs, new windows, file choosers and navigation, as the view allows them.
class HtmlView::Page : public QWebEnginePage {
 public:
  Page(QWebEngineProfile* profile, bool silent, QObject* parent)
      : QWebEnginePage(profile, parent), silent_(silent) {}

 protected:
  void javaScriptAlert(const QUrl& origin, const QString& message) override {
    if (!silent_) QWebEnginePage::javaScriptAlert(origin, message);
  }
  bool javaScriptConfirm(const QUrl& origin, const QString& message) override {
    return !silent_ && QWebEnginePage::javaScriptConfirm(origin, message);
  }
  bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& default_value,
                        QString* result) override {
    return !silent_ && QWebEnginePage::javaScriptPrompt(origin, message, default_value, result);
  }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                int line, const QString& source) override {
    QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
    // Only uncaught exceptions count as script errors; console.error output is the page's own.
    if (silent_ || level != ErrorMessageLevel || !message.startsWith(QLatin1String("Uncaught")))
      return;
    QWidget* view = QWebEngineView::forPage(this);
    QWidget* owner = view ? view->window() : nullptr;
    auto* box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Ошибка сценария"),
                        QStringLiteral("Сценарий страницы завершился с ошибкой:\n%1\nСтрока %2.")
                            .arg(message)
                            .arg(line),
                        QMessageBox::Ok, owner);
    // Not modal: the error may come while ShowHtml waits, and a nested loop here helps nobody.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
  }
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
  QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override {
    return {};
  }
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    const QString scheme = url.scheme();
    return std::any_of(std::begin(kNavigableSchemes), std::end(kNavigableSchemes),
                       [&](const char* allowed) { return scheme == QLatin1String(allowed); });
  }

 private:
  bool silent_;
};

HtmlView::HtmlView(bool silent, QWidget* parent)
    : QWebEngineView(parent), profile_(new QWebEngineProfile(this)) {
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
  connect(page, &QWebEnginePage::loadStarted, this, [this] {
    // A write still queued for the old document may never report back.
    writes_done_ = writes_issued_;
  });
  connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
    if (ok && blank_requested_) has_document_ = true;
  });
  connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] { ForgetDocument(); });
  setPage(page);

  setFocusPolicy(Qt::ClickFocus);
  setContextMenuPolicy(Qt::DefaultContextMenu);
}

HtmlView::~HtmlView() {
  // The page must go before the profile it was made with.
  delete page();
}

void HtmlView::SetPopupMenu(QMenu* menu) { popup_menu_ = menu; }

void HtmlView::RequestShutdown() {
  g_shutting_down = true;
  for (QEventLoop* loop : g_waits) loop->quit();
}

void HtmlView::ShowHtml(std::u16string_view html) {
  if (!has_document_ && !WaitForDocument()) return;
  page_text_.assign(html);
  const unsigned serial = ++writes_issued_;
  QPointer<HtmlView> self(this);
  // An isolated world: a page that redefines document.write cannot get in the way of the next.
  page()->runJavaScript(QString::fromLatin1(kWritePageScript).arg(JsStringLiteral(html)),
                        QWebEngineScript::ApplicationWorld, [self, serial](const QVariant&) {
                          if (self) self->writes_done_ = std::max(self->writes_done_, serial);
                        });
}

bool HtmlView::WaitForDocument() {
  if (ShuttingDown()) return false;
  if (!blank_requested_) {
    blank_requested_ = true;
    load(QUrl(QStringLiteral("about:blank")));
  }
  // A call nested in the wait, or after a wait that ran out, writes only when the document came.
  if (waiting_ || wait_timed_out_) return has_document_;

  QPointer<HtmlView> self(this);
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  connect(page(), &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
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

void HtmlView::ForgetDocument() {
  has_document_ = false;
  blank_requested_ = false;
  wait_timed_out_ = false;
  writes_done_ = writes_issued_;
}

std::u16string HtmlView::GetSelectedText() {
  // Until the renderer has run the last write, the selection belongs to a page already replaced.
  if (!has_document_ || writes_done_ != writes_issued_) return {};
  return ToU16(page()->selectedText());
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
    default:
      break;
  }
  return QWebEngineView::eventFilter(watched, event);
}

}  // namespace lexmira
