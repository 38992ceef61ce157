// The application URL scheme that serves each article page to the web engine as a document of
// its own, and the guard that keeps pages from reaching the network by themselves.
#pragma once

#include <QByteArray>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>
#include <cstdint>
#include <string_view>

namespace lexmira {

// Registers the scheme with the web engine. Must run before the application object exists.
void RegisterArticleScheme();

inline constexpr char kArticleScheme[] = "lexmira";

// The address of page number serial: a host of its own per page, all hosts of one domain, so
// that the pages are one site and share one renderer.
QUrl ArticleUrl(std::uint64_t serial);
// The serial of an article address, 0 for any other address.
std::uint64_t ArticleSerial(const QUrl& url);

// The content security policy of every page: the page's own inline script and style, and
// content inside the page (data:, blob:), but no request to anywhere.
inline constexpr char kPagePolicy[] =
    "default-src 'none'; script-src 'unsafe-inline' 'unsafe-eval'; style-src 'unsafe-inline'; "
    "img-src data: blob:; media-src data: blob:; font-src data:; worker-src blob:; "
    "frame-src data: blob:; form-action 'none'; base-uri 'none'";

// The bytes served for a page: a policy that allows the page's own inline script and style
// and data: images but no request to anywhere, then the page as UTF-8.
QByteArray ServedPage(std::u16string_view html);

// Serves the one page the view has asked for; every other address of the scheme fails.
class ArticleSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

  void SetPage(std::uint64_t serial, QByteArray bytes);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  std::uint64_t serial_ = 0;
  QByteArray bytes_;
};

// Blocks every request except the application's own loads and those of a web page the user
// went to by a link. A request that an article page (or a frame, worker or document it made)
// starts has no web origin as its initiator and is blocked: subresources, fetch, beacons,
// sockets, forms, refreshes and navigations by script alike.
class RequestGuard : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

  void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

}  // namespace lexmira
