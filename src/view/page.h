// The article page: a fixed header (style sheet and the pod_cat script), a justified block, the
// article fragment verbatim, and a fixed footer.
#pragma once

#include <string>
#include <string_view>

namespace lexmira {

extern const std::u16string_view kHtmlHead;      // 920 characters, ends by opening the body
extern const std::u16string_view kBlockOpening;  // "<div align="justify">"
extern const std::u16string_view kHtmlTail;      // "</div></body> </html>"

// HtmlHead, the block opening, the fragment and HtmlTail, with nothing between them.
std::u16string ComposePage(std::u16string_view head, std::u16string_view fragment,
                           std::u16string_view tail);

// The page shown for an article: its first headword_length units in bold, wrapped in the frame.
std::u16string ArticlePage(std::u16string article, std::size_t headword_length,
                           std::u16string_view head = kHtmlHead,
                           std::u16string_view tail = kHtmlTail);

// "<B>", the first bold_length units of the article (all of it when shorter), "</B>", the rest.
void BoldHeadword(std::u16string& article, std::size_t bold_length);

}  // namespace lexmira
