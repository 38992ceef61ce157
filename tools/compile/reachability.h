// Which headwords the viewer's typed lookup can reach, and why the others cannot.
#pragma once

#include <string>
#include <vector>

#include "tools/compile/compiler.h"

namespace lexmira {

class DicIndex;
class LetterRanges;

// The longest key the lower-casing entry box can produce that is a prefix of the headword;
// empty when none is.
std::u16string LongestTypeableKey(std::u16string_view headword);

// Warnings for every entry that typing cannot reach, found with the viewer's own lookup over
// the index as written (ranges null in full-list mode).
std::vector<Warning> FindUnreachable(const std::vector<SourceEntry>& entries,
                                     const DicIndex& index, const LetterRanges* ranges);

}  // namespace lexmira
