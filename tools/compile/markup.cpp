/*
 * Turns UTF-16 text into HTML and locates the point where a byte string stops being valid UTF-8.
 * One escaping loop serves all the HTML: PlainTextToHtml applies it to each stretch between line
 * breaks, and HeadwordOpening measures and cuts the escaped form rather than the raw text. No
 * state is kept between calls.
 */
#include "tools/compile/markup.h"

#include "platform/unicode.h"

namespace lexmira {

namespace {

constexpr char16_t kWordJoiner = u'\u2060';

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The length of the indivisible piece of escaped text at i.
std::size_t PieceLength(std::u16string_view html, std::size_t i) {
  // In escaped text each & starts a reference, so "&amp;" counts as one piece of 5 units.
  if (html[i] == u'&') {
    const std::size_t end = html.find(u';', i);
    if (end != html.npos) return end - i + 1;
  }
  if (IsHighSurrogate(html[i]) && i + 1 < html.size() && IsLowSurrogate(html[i + 1])) return 2;
  return 1;
}

}  // namespace

// Expects raw text: a second pass would turn "&amp;" into "&amp;amp;".
void AppendEscaped(std::u16string& out, std::u16string_view text) {
  for (char16_t c : text) {
    switch (c) {
      case u'&':
        out += u"&amp;";
        break;
      case u'<':
        out += u"&lt;";
        break;
      case u'>':
        out += u"&gt;";
        break;
      default:
        out += c;
    }
  }
}

std::u16string Escaped(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  AppendEscaped(out, text);
  return out;
}

std::u16string PlainTextToHtml(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + text.size() / 8);
  std::size_t begin = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\n' && text[i] != u'\r') continue;
    AppendEscaped(out, text.substr(begin, i - begin));
    out += u"<br>";
    // Skips the LF of a CR LF pair, so "a\r\nb" gives one <br>, not two.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    begin = i + 1;
  }
  AppendEscaped(out, text.substr(begin));
  return out;
}

std::u16string HeadwordOpening(std::u16string_view display, std::size_t bold_length) {
  std::u16string html = Escaped(display);
  if (html.size() == bold_length) return html;
  // A combining mark may follow the cut: the browser shapes the two bold runs as one text.
  std::size_t cut = 0;
  // Takes whole pieces while they fit, so cut never exceeds bold_length. For "A&B" with length 3,
  // "A" fits and "&amp;" does not: the result is "A", two joiners, then "&amp;B" in <b>.
  while (cut < html.size()) {
    const std::size_t piece = PieceLength(html, cut);
    if (cut + piece > bold_length) break;
    cut += piece;
  }
  std::u16string out = html.substr(0, cut);
  out.append(bold_length - cut, kWordJoiner);
  if (cut < html.size()) {
    out += u"<b>";
    out += std::u16string_view(html).substr(cut);
    out += u"</b>";
  }
  return out;
}

std::optional<std::size_t> FirstInvalidUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::nullopt;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::size_t length = b < 0x80           ? 1
                               : (b >> 5) == 0x6  ? 2
                               : (b >> 4) == 0xE  ? 3
                               : (b >> 3) == 0x1E ? 4
                                                  : 0;
    // Returns the start of the bad sequence, not the byte inside it that breaks it. The size test
    // catches a sequence cut short by the end of the text.
    if (length == 0 || length > text.size() - i || !IsValidUtf8(text.substr(i, length))) return i;
    i += length;
  }
  return i;
}

}  // namespace lexmira
