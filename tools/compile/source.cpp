/*
 * Cuts the source bytes into lines and turns them into entries in a single pass. The checks run in
 * a fixed order: encoding, then comments and blanks, then U+0000, then continuation or new entry.
 * A continuation extends the last entry in the list, so the order of lines matters. The first
 * fault ends the pass with an exception, and no entries are returned.
 */
#include "tools/compile/source.h"

#include <cstddef>
#include <cstdint>

#include "platform/unicode.h"

namespace lexmira {

namespace {

bool IsBlank(std::string_view line) { return line.find_first_not_of(' ') == line.npos; }

}  // namespace

ECompileError SourceError(const std::string& source_name, int line, std::string_view text) {
  return ECompileError(source_name + ":" + std::to_string(line) + ": " + std::string(text));
}

std::vector<SourceEntry> ParseSource(std::string_view bytes, const std::string& source_name) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::vector<SourceEntry> entries;
  int line_number = 0;
  while (!bytes.empty()) {
    ++line_number;
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == bytes.npos ? bytes.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);

    // Comes before comments are skipped, so bad bytes inside a comment fail too.
    if (!IsValidUtf8(line)) throw SourceError(source_name, line_number, "invalid UTF-8");
    if (line.starts_with('#') || IsBlank(line)) continue;
    if (line.find('\0') != line.npos) {
      throw SourceError(source_name, line_number,
                        "U+0000 in the line: the viewer would end the article there");
    }

    if (line.starts_with('\t')) {
      if (entries.empty()) {
        throw SourceError(source_name, line_number,
                          "continuation line (it begins with a TAB) before any entry");
      }
      const std::size_t text_begin = line.find_first_not_of("\t ");
      if (text_begin == line.npos) continue;
      std::u16string& article = entries.back().article;
      if (!article.empty()) article += u' ';
      article += Utf8ToUtf16(line.substr(text_begin));
      continue;
    }

    // Only the first TAB separates; later ones stay in the article. A leading TAB was handled
    // above, so the headword has at least one character.
    const std::size_t tab = line.find('\t');
    if (tab == line.npos) {
      throw SourceError(source_name, line_number, "no TAB between the headword and the article");
    }
    entries.push_back(SourceEntry{Utf8ToUtf16(line.substr(0, tab)),
                                  Utf8ToUtf16(line.substr(tab + 1)), line_number});
  }
  return entries;
}

}  // namespace lexmira
