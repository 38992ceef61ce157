// Which headwords the viewer's typed lookup can reach, and why the others cannot.
#pragma once

#include <string>
#include <vector>

#include "tools/compile/compiler.h"

namespace lexmira {

// The longest key the lower-casing entry box can produce that is a prefix of the headword;
// empty when none is.
std::u16string LongestTypeableKey(std::u16string_view headword);

// Warnings for every entry (in index order) that typing cannot reach: entry j is reached when
// the viewer's lookup of the longest key typeable from its headword stops at j, scanning the
// key's letter range (with_ranges) or the whole index.
std::vector<Warning> FindUnreachable(const std::vector<SourceEntry>& entries, bool with_ranges);

}  // namespace lexmira
