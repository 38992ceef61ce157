// Reading a dictionary source: UTF-8 lines "HEADWORD<TAB>ARTICLE", '#' comments, blank lines,
// and continuation lines that begin with a TAB.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"

namespace lexmira {

// A source that cannot be compiled; the message names the source and, where known, the line.
class ECompileError : public Exception {
  using Exception::Exception;
};

struct SourceEntry {
  std::u16string headword;  // as written; normalised later
  std::u16string article;
  int line = 0;  // 1-based line of the headword in the source
};

// Throws ECompileError "SOURCE:LINE: ..." for a line without TAB, invalid UTF-8, a U+0000 in an
// article or a continuation line before any entry.
std::vector<SourceEntry> ParseSource(std::string_view bytes, const std::string& source_name);

// "SOURCE:LINE: text", the form of every message about a place in the source.
ECompileError SourceError(const std::string& source_name, int line, std::string_view text);

}  // namespace lexmira
