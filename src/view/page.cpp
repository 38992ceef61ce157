/*
 * Builds the article page by plain concatenation: ArticlePage bolds the start of its own copy of
 * the article, then ComposePage joins the pieces. Nothing is escaped, so markup in the article
 * acts as markup in the page.
 */
#include "view/page.h"

namespace lexmira {

// In pod_cat, an element with no inline display value is not equal to "none", so the first call
// hides it and the next shows it as a block.
const std::u16string_view kHtmlHead =
    u"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\">"
    u"<style type=\"text/css\">"
    u"A:link{COLOR: #666666; TEXT-DECORATION: underline} "
    u"A:visited{COLOR: #666666; TEXT-DECORATION: underline}"
    u"A:active {COLOR: #666666; TEXT-DECORATION: underline}"
    u"A:hover {COLOR: #666666; TEXT-DECORATION: underline}"
    u"DIV {FONT-FAMILY: Arial, Verdana, Helvetica, sans-serif; FONT-SIZE: 10pt;}"
    u"BODY {margin=\"10\";  FONT-WEIGHT: normal; BACKGROUND: FFFFFF; COLOR: 000000;  "
    u"FONT-FAMILY: Arial, Verdana, Helvetica, sans-serif; FONT-SIZE: 10pt;}"
    u".zag {FONT-WEIGHT: normal; COLOR: 999999; FONT-SIZE: 9pt; "
    u"FONT-FAMILY: Helvetica, Verdana, Arial  sans-serif}"
    u".line {cursor : pointer; TEXT-DECORATION: underline}</style>"
    u"<script> function pod_cat(id){if(document.getElementById(id).style.display == \"none\") "
    u"{document.getElementById(id).style.display = 'block';return;}"
    u"document.getElementById(id).style.display = 'none';}</script></head><body>";

const std::u16string_view kBlockOpening = u"<div align=\"justify\">";

// The leading </div> closes the block that kBlockOpening opens, so the two must change together.
const std::u16string_view kHtmlTail = u"</div></body> </html>";

std::u16string ComposePage(std::u16string_view head, std::u16string_view fragment,
                           std::u16string_view tail) {
  std::u16string page;
  page.reserve(head.size() + kBlockOpening.size() + fragment.size() + tail.size());
  page.append(head).append(kBlockOpening).append(fragment).append(tail);
  return page;
}

void BoldHeadword(std::u16string& article, std::size_t bold_length) {
  // The closing tag goes in first, while bold_length still counts from the article's own start;
  // "<B>" would shift it by three. For "ДОМ, -а" and 3 this gives "<B>ДОМ</B>, -а". The min
  // matters because insert throws when the position is past the end.
  article.insert(std::min(bold_length, article.size()), u"</B>");
  article.insert(0, u"<B>");
}

std::u16string ArticlePage(std::u16string article, std::size_t headword_length,
                           std::u16string_view head, std::u16string_view tail) {
  BoldHeadword(article, headword_length);
  return ComposePage(head, article, tail);
}

}  // namespace lexmira
