/*
 * Rewrites XDXF markup as HTML in one pass from left to right. Tag names are matched against a
 * table of opening and closing strings, apart from a few handled in code, and a stack keeps the
 * closing string of each element still open, so the output nests properly even where the input
 * does not. Elements it does not know vanish but are tallied in the caller's stats. Raw '<', '>'
 * and stray '&' are escaped, so the only tags in the output are those written here.
 */
#include "tools/compile/xdxf.h"

#include <vector>

#include "platform/unicode.h"
#include "tools/compile/markup.h"

namespace lexmira {

namespace {

struct Mapping {
  std::u16string_view name;
  std::u16string_view open;  // empty: the element leaves no markup
  std::u16string_view close;
};

// Names must be lower case, because the tag name is lower-cased before the lookup. The rows with
// empty strings are needed: without its row, an element would be counted as dropped.
constexpr Mapping kMappings[] = {
    {u"k", u"<b>", u"</b>"},
    {u"b", u"<b>", u"</b>"},
    {u"i", u"<i>", u"</i>"},
    {u"u", u"<u>", u"</u>"},
    {u"sub", u"<sub>", u"</sub>"},
    {u"sup", u"<sup>", u"</sup>"},
    {u"tt", u"<tt>", u"</tt>"},
    {u"big", u"<big>", u"</big>"},
    {u"small", u"<small>", u"</small>"},
    {u"blockquote", u"<blockquote>", u"</blockquote>"},
    {u"def", u"<div>", u"</div>"},
    {u"kref", u"<u>", u"</u>"},
    {u"iref", u"<u>", u"</u>"},
    {u"ex", u"<span style=\"color:#555555\">", u"</span>"},
    {u"abr", u"<span style=\"color:green;font-style:italic\">", u"</span>"},
    {u"tr", u"[", u"]"},
    {u"ar", u"", u""},
    {u"co", u"", u""},
    {u"dtrn", u"", u""},
    {u"nu", u"", u""},
    {u"opt", u"", u""},
    {u"gr", u"", u""},
    {u"pos", u"", u""},
    {u"tense", u"", u""},
    {u"categ", u"", u""},
    {u"deftext", u"", u""},
    {u"mrkd", u"", u""},
    {u"sr", u"", u""},
    {u"etm", u"", u""},
};

const Mapping* Find(std::u16string_view name) {
  for (const Mapping& m : kMappings) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

bool IsNameChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'-' || c == u'_' || c == u':';
}

// The value of attribute attr in a tag's text, or empty.
std::u16string Attribute(std::u16string_view tag, std::u16string_view attr) {
  // A hit counts only after a space or tab and directly before '='. In c c="red" the hit at 0 is
  // the tag's own name and is passed over; the one at 2 yields red.
  std::size_t at = 0;
  while ((at = tag.find(attr, at)) != tag.npos) {
    const bool starts = at > 0 && (tag[at - 1] == u' ' || tag[at - 1] == u'\t');
    std::size_t k = at + attr.size();
    at = k;
    if (!starts || k >= tag.size() || tag[k] != u'=') continue;
    ++k;
    if (k >= tag.size() || (tag[k] != u'"' && tag[k] != u'\'')) continue;
    const std::size_t end = tag.find(tag[k], k + 1);
    if (end == tag.npos) return {};
    return std::u16string(tag.substr(k + 1, end - k - 1));
  }
  return {};
}

// A colour name or #hex, nothing else, so that it cannot leave its attribute.
std::u16string SafeColour(std::u16string_view colour) {
  if (colour.empty() || colour.size() > 32) return u"green";
  // One bad character discards the whole value: rgb(1,2,3) fails at '(' and becomes green.
  for (char16_t c : colour) {
    if (!IsNameChar(c) && c != u'#') return u"green";
  }
  return std::u16string(colour);
}

// '&' that begins a character reference.
bool BeginsReference(std::u16string_view text, std::size_t i) {
  // Checks the shape, not the meaning: an optional '#', 1 to 32 name characters, then ';'. So
  // &eacute; and &#233; pass, while the '&' in "AT&T Inc" runs into a space and fails.
  std::size_t k = i + 1;
  if (k < text.size() && text[k] == u'#') ++k;
  const std::size_t name_start = k;
  while (k < text.size() && k - name_start < 32 && IsNameChar(text[k])) ++k;
  return k > name_start && k < text.size() && text[k] == u';';
}

}  // namespace

std::u16string XdxfToHtml(std::u16string_view xdxf, ImportStats& stats) {
  std::u16string out;
  out.reserve(xdxf.size() + xdxf.size() / 4);
  struct Open {
    std::u16string name;
    std::u16string close;
  };
  std::vector<Open> open;
  int media_depth = 0;  // inside <rref>: its text is a file name
  std::size_t i = 0;
  while (i < xdxf.size()) {
    const char16_t c = xdxf[i];
    if (c == u'<') {
      if (xdxf.substr(i).starts_with(u"<!--")) {
        const std::size_t end = xdxf.find(u"-->", i + 4);
        // An unclosed comment runs to the end of the text.
        i = end == xdxf.npos ? xdxf.size() : end + 3;
        continue;
      }
      const std::size_t end = xdxf.find(u'>', i + 1);
      std::size_t k = i + 1;
      const bool closing = k < xdxf.size() && xdxf[k] == u'/';
      if (closing) ++k;
      const std::size_t name_start = k;
      while (k < xdxf.size() && IsNameChar(xdxf[k])) ++k;
      // Only the '<' is consumed, so what follows is read again as ordinary text.
      if (end == xdxf.npos || k == name_start) {  // not a tag: a visible '<'
        if (media_depth == 0) out += u"&lt;";
        ++i;
        continue;
      }
      const std::u16string name = LowerCase(xdxf.substr(name_start, k - name_start));
      const std::u16string_view tag = xdxf.substr(i + 1, end - i - 1);
      const bool self_closing = !closing && tag.ends_with(u'/');
      i = end + 1;
      if (name == u"rref") {
        if (!closing) ++stats.media_dropped;
        // A self-closing tag hides no text, and no closing tag would bring the depth down again.
        if (!closing && !self_closing) ++media_depth;
        if (closing && media_depth > 0) --media_depth;
        continue;
      }
      if (media_depth > 0) continue;
      if (name == u"br") {
        if (!closing) out += u"<br>";
        continue;
      }
      const Mapping* mapping = Find(name);
      // c has no row in the table because its opening string depends on an attribute.
      if (name != u"c" && !mapping) {
        if (!closing) ++stats.dropped_tags["<" + Utf16ToUtf8(name) + ">"];
        continue;
      }
      if (closing) {
        std::size_t depth = open.size();
        while (depth > 0 && open[depth - 1].name != name) --depth;
        if (depth == 0) continue;  // closes nothing open
        // Closes everything above the match as well. For <b><i>x</b> the stack is b, i and depth
        // is 1, so </i></b> is written; a later </i> then finds nothing open and is ignored.
        while (open.size() >= depth) {
          out += open.back().close;
          open.pop_back();
        }
        continue;
      }
      if (self_closing) continue;
      if (name == u"c") {
        out += u"<font color=\"" + SafeColour(Attribute(tag, u"c")) + u"\">";
        open.push_back({name, u"</font>"});
      } else {
        out += mapping->open;
        open.push_back({name, std::u16string(mapping->close)});
      }
      continue;
    }
    ++i;
    if (media_depth > 0) continue;
    if (c == u'&') {
      // i has already moved past the '&', hence i - 1.
      out += BeginsReference(xdxf, i - 1) ? u"&" : u"&amp;";
    } else if (c == u'>') {
      out += u"&gt;";
    } else if (c == u'\n') {
      out += u"<br>";
    } else if (c != u'\r') {
      // Dropping '\r' makes a CR LF pair give one <br>.
      out += c;
    }
  }
  while (!open.empty()) {
    out += open.back().close;
    open.pop_back();
  }
  return out;
}

}  // namespace lexmira
