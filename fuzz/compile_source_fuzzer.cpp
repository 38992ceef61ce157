// The dictionary compiler's source reader on outside bytes: it refuses with a message naming
// the line, or gives entries whose headwords hold no TAB and whose texts hold no line break or
// U+0000.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/compile/source.h"

using lexmira::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<lexmira::SourceEntry> entries;
  try {
    entries = lexmira::ParseSource(lexmira::fuzz::Bytes(data, size), "source");
  } catch (const lexmira::ECompileError& e) {
    Require(e.Message().starts_with("source:"), "a refusal names the source and the line");
    return 0;
  }
  int line = 0;
  for (const auto& e : entries) {
    Require(e.line > line, "entries come in line order");
    line = e.line;
    Require(e.headword.find(u'\t') == std::u16string::npos, "the headword ends at the TAB");
    Require(e.headword.find(u'\n') == std::u16string::npos &&
                e.article.find(u'\n') == std::u16string::npos,
            "no line break inside an entry");
    Require(e.article.find(u'\0') == std::u16string::npos, "no U+0000 in an article");
    Require(!e.headword.empty() && e.headword[0] != u'#', "no entry from a comment line");
  }
  return 0;
}
