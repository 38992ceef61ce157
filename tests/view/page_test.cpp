/*
 * Pins down the fixed text around an article, the joining of a page by ComposePage, and the bold
 * tags that BoldHeadword puts into an article in place. The pieces of the frame depend on each
 * other, as the tail closes the div that the block opening starts and the body that the head
 * starts. Changing the frame therefore means changing the expected texts and lengths here too.
 */
#include "view/page.h"

#include <gtest/gtest.h>

namespace lexmira {
namespace {

// The header exactly as the article pages carry it.
constexpr std::u16string_view kExpectedHead =
    u"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\"><style "
    u"type=\"text/css\">A:link{COLOR: #666666; TEXT-DECORATION: underline} A:visited{COLOR: "
    u"#666666; TEXT-DECORATION: underline}A:active {COLOR: #666666; TEXT-DECORATION: "
    u"underline}A:hover {COLOR: #666666; TEXT-DECORATION: underline}DIV {FONT-FAMILY: Arial, "
    u"Verdana, Helvetica, sans-serif; FONT-SIZE: 10pt;}BODY {margin=\"10\";  FONT-WEIGHT: normal; "
    u"BACKGROUND: FFFFFF; COLOR: 000000;  FONT-FAMILY: Arial, Verdana, Helvetica, sans-serif; "
    u"FONT-SIZE: 10pt;}.zag {FONT-WEIGHT: normal; COLOR: 999999; FONT-SIZE: 9pt; FONT-FAMILY: "
    u"Helvetica, Verdana, Arial  sans-serif}.line {cursor : pointer; TEXT-DECORATION: "
    u"underline}</style><script> function pod_cat(id){if(document.getElementById(id).style."
    u"display == \"none\") {document.getElementById(id).style.display = 'block';return;}"
    u"document.getElementById(id).style.display = 'none';}</script></head><body>";

TEST(PageTest, FrameTextsAreExact) {
  EXPECT_EQ(kHtmlHead, kExpectedHead);
  EXPECT_EQ(kHtmlHead.size(), 920u);
  EXPECT_EQ(kBlockOpening, u"<div align=\"justify\">");
  EXPECT_EQ(kHtmlTail, u"</div></body> </html>");
  EXPECT_EQ(kHtmlTail.size(), 21u);
}

TEST(PageTest, PageIsHeadBlockFragmentVerbatimAndTail) {
  // The fragment's angle brackets and ampersand come out unescaped, so the caller has to pass
  // finished HTML.
  EXPECT_EQ(ComposePage(u"<h>", u"a < b & <i>c", u"<t>"),
            u"<h><div align=\"justify\">a < b & <i>c<t>");
  // An empty fragment leaves the frame alone: 920 for the head, 21 for the block opening and 21
  // for the tail.
  EXPECT_EQ(ComposePage(kHtmlHead, u"", kHtmlTail).size(), 920u + 21u + 21u);
}

struct BoldCase {
  std::u16string article;
  std::size_t length;
  std::u16string expected;
};

TEST(PageTest, BoldHeadwordPlacesTagsByLengthAlone) {
  // The length counts from the article's start and is cut to its size: 7 on the three letters of
  // "ЛЯГ" wraps just those three.
  const BoldCase cases[] = {
      {u"ДОМ, -а, м.", 3, u"<B>ДОМ</B>, -а, м."},
      {u"ЛЯГ", 7, u"<B>ЛЯГ</B>"},                    // shorter than the headword
      {u"", 3, u"<B></B>"},                          // empty article
      {u"текст", 0, u"<B></B>текст"},                // empty headword
      {u"не заголовок", 2, u"<B>не</B> заголовок"},  // never compared with the headword
  };
  for (const auto& c : cases) {
    std::u16string article = c.article;
    BoldHeadword(article, c.length);
    EXPECT_EQ(article, c.expected);
  }
}

}  // namespace
}  // namespace lexmira
