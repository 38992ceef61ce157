#include "gui/article_scheme.h"

#include <QBuffer>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "platform/unicode.h"

namespace lexmira {

namespace {

// The pages are hosts of this domain; its last label stands as the top-level domain, so all
// pages are one site.
constexpr char kPageDomain[] = ".page.lexmira";

bool IsWebScheme(const QString& scheme) {
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

}  // namespace

void RegisterArticleScheme() {
  QWebEngineUrlScheme scheme(kArticleScheme);
  // With hosts, the pages are one site in one renderer (without, each page took a renderer of
  // its own). Local: every page has an opaque origin of its own, so nothing one article stores
  // is seen by the next; web pages can neither load nor link to the scheme, and its pages
  // cannot reach remote addresses.
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::LocalScheme);
  QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl ArticleUrl(std::uint64_t serial) {
  QUrl url;
  url.setScheme(QLatin1String(kArticleScheme));
  url.setHost(QLatin1Char('p') + QString::number(serial) + QLatin1String(kPageDomain));
  url.setPath(QStringLiteral("/"));
  return url;
}

std::uint64_t ArticleSerial(const QUrl& url) {
  if (url.scheme() != QLatin1String(kArticleScheme)) return 0;
  const QString host = url.host();
  if (!host.startsWith(QLatin1Char('p')) || !host.endsWith(QLatin1String(kPageDomain))) return 0;
  bool ok = false;
  const qulonglong serial =
      host.mid(1, host.size() - 1 - qsizetype(sizeof(kPageDomain) - 1)).toULongLong(&ok);
  return ok ? serial : 0;
}

QByteArray ServedPage(std::u16string_view html) {
  // This engine version cannot add headers to a scheme's response, so the policy stands first
  // in the page itself, where it holds before anything of the page is parsed.
  QByteArray bytes("<meta http-equiv=\"Content-Security-Policy\" content=\"");
  bytes += kPagePolicy;
  bytes += "\">";
  // UTF-8, as the page declares itself (half the bytes of UTF-16 for the markup, which the
  // engine parses chunk by chunk); a lone surrogate, which no encoding holds, becomes U+FFFD.
  bytes += QByteArray::fromStdString(Utf16ToUtf8(html));
  return bytes;
}

void ArticleSchemeHandler::SetPage(std::uint64_t serial, QByteArray bytes) {
  serial_ = serial;
  bytes_ = std::move(bytes);
}

void ArticleSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  // A page once replaced is gone for good: going back to it, or loading it again, finds
  // nothing.
  if (serial_ == 0 || ArticleSerial(job->requestUrl()) != serial_ ||
      job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  auto* body = new QBuffer(job);
  body->setData(bytes_);
  job->reply(QByteArrayLiteral("text/html;charset=utf-8"), body);
}

void RequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
  // The application's own loads: an article page, or a link the view has checked the user
  // clicked. Only the browser side starts these.
  if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame &&
      info.navigationType() == QWebEngineUrlRequestInfo::NavigationTypeTyped) {
    return;
  }
  // A web page the user went to loads as in any browser.
  if (IsWebScheme(info.initiator().scheme()) &&
      info.requestUrl().scheme() != QLatin1String(kArticleScheme)) {
    return;
  }
  info.block(true);
}

}  // namespace lexmira
