/*
 * Builds the JavaScript that the view runs in its pages. JsStringLiteral turns text into a quoted
 * literal, and GuardScript uses it to embed the page policy in a script that tracks clicked links
 * and removes the matching policy element. The selection test is a template whose two placeholders
 * take the coordinates of a point.
 */
#include "gui/page_scripts.h"

#include "gui/article_scheme.h"

namespace lexmira {

// Line terminators and controls would end or corrupt the literal; lone surrogates are escaped
// too, so that the script itself is valid UTF-16.
QString JsStringLiteral(QStringView text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  QString out;
  out.reserve(text.size() + text.size() / 16 + 2);
  out += u'"';
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool low = c >= 0xDC00 && c <= 0xDFFF;
    // A valid pair is copied whole and its low half skipped; otherwise the next turn would take
    // that half for a lone surrogate and escape it. A high surrogate at the end of the text falls
    // through to the escape.
    if (high && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out += QChar(c);
      out += text[++i];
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

// A click the page makes by script is not trusted; the policy holds once parsed, whatever
// becomes of its element.
QString GuardScript() {
  // The listener runs in the capture phase, ahead of handlers on the clicked element. Each click
  // first clears the remembered link, so a later click elsewhere cancels it; taking it clears it
  // too, and it counts for under ten seconds.
  return QStringLiteral(R"((function () {
  var link = null;
  addEventListener('click', function (e) {
    link = null;
    if (!e.isTrusted || e.button !== 0 || !(e.target instanceof Element)) return;
    var a = e.target.closest('a[href], area[href]');
    if (a && typeof a.href === 'string') link = {href: a.href, at: performance.now()};
  }, true);
  window.lexmiraTakeLink = function (url) {
    var l = link;
    link = null;
    return !!l && performance.now() - l.at < 10000 && l.href === new URL(url).href;
  };
  document.addEventListener('DOMContentLoaded', function () {
    var m = document.head && document.head.firstElementChild;
    if (m && m.localName === 'meta' && m.httpEquiv === 'Content-Security-Policy' &&
        m.content === %1) m.remove();
  });
})();)")
      .arg(JsStringLiteral(QString::fromLatin1(kPagePolicy)));
}

// Tests each client rectangle rather than one bounding box, so a point beside a short line of a
// multi-line selection does not count. Edges are included; a bare caret gives false.
const char kSelectionHoldsPoint[] = R"((function (x, y) {
  var s = getSelection();
  if (!s || s.isCollapsed) return false;
  for (var i = 0; i < s.rangeCount; i++) {
    var rects = s.getRangeAt(i).getClientRects();
    for (var j = 0; j < rects.length; j++) {
      var r = rects[j];
      if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return true;
    }
  }
  return false;
})(%1, %2))";

}  // namespace lexmira
