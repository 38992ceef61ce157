// lexmira-lookup: the viewer's lookup from the command line, one output line per word.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexmira {

class Dictionary;

enum class LookupOutput { kLine, kArticle, kPage };

struct LookupMatch {
  std::int32_t position;
  std::u16string headword;
};

// The viewer's lookup of an entry text: nullopt for a blank key or no match.
std::optional<LookupMatch> FindWord(const Dictionary& dictionary, std::u16string_view word);

// A JSON string literal: quotes, backslash and control characters escaped, surrogate pairs as
// UTF-8, lone surrogates as \u escapes (UTF-8 cannot carry them).
std::string JsonString(std::u16string_view text);

// The whole tool; args excludes the program name. Returns the exit status.
int RunLookupTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err);

}  // namespace lexmira
