// Text into HTML for the imported articles, and the opening that carries the headword.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lexmira {

// & < > as character references.
void AppendEscaped(std::u16string& out, std::u16string_view text);
std::u16string Escaped(std::u16string_view text);

// Plain text: escaped, each line break (LF, CR LF, lone CR) a <br>.
std::u16string PlainTextToHtml(std::u16string_view text);

// The article's first code units: the headword in its own spelling, as HTML, laid out so that
// the viewer's bold, which covers exactly the first bold_length code units (the length of the
// index's headword), covers all of it. When the spelling is longer (stress marks, an unsorted
// part, escaped characters), the rest follows in an explicit <b>; the cut never splits a
// character reference or a surrogate pair (WORD JOINERs, which show nothing, fill up to it).
std::u16string HeadwordOpening(std::u16string_view display, std::size_t bold_length);

// The byte offset of the first byte that is not strict UTF-8; nullopt for valid text.
std::optional<std::size_t> FirstInvalidUtf8(std::string_view text);

}  // namespace lexmira
