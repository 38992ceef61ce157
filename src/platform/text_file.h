// Text files as the platform loads and saves them: byte-order-mark detection, the ANSI code page
// without a mark, lines ended by CR LF, lone CR or lone LF, and U+0000 ending the text.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lexmira {

// The whole file; throws EFOpenError when it cannot be opened or read, or is no regular file (a
// FIFO or a device is refused before it is read, never waited on).
std::string ReadFileBytes(const std::filesystem::path& path);

// Decodes by the leading mark (FF FE, FE FF, EF BB BF; dropped) or else the ANSI code page, and
// cuts the text at its first U+0000.
std::u16string DecodeText(std::string_view bytes);

// The file (ReadFileBytes) decoded as DecodeText does, except that the text may go on past a
// U+0000: the caller cuts it, in a pass of its own over the text.
std::u16string ReadTextFile(const std::filesystem::path& path);

// Calls line(begin, length) for each line of text; a break at the very end adds no line.
template <typename LineFn>
void ForEachLine(std::u16string_view text, LineFn&& line) {
  std::size_t begin = 0;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    char16_t c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    line(begin, i - begin);
    if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
    begin = i + 1;
  }
  if (begin < n) line(begin, n - begin);
}

std::vector<std::u16string> SplitLines(std::u16string_view text);

// The lines of a text file (ReadFileBytes, DecodeText, SplitLines).
std::vector<std::u16string> LoadLines(const std::filesystem::path& path);

// Writes the lines as UTF-8 with a mark (no lines: an empty file), each ended by CR LF. The file
// is replaced atomically: a temporary file beside it is written, flushed, given the old file's
// permission bits and renamed over it, so a failure leaves the old file as it was. A symbolic
// link is followed and stays. Where no temporary file can be made or renamed (a read-only
// folder), the file itself is rewritten. Throws EFCreateError.
void SaveLines(const std::filesystem::path& path, const std::vector<std::u16string>& lines);

// Removes the temporary files that interrupted saves of the file left beside it (its name,
// ".tmp" and digits); those of a save still running stay. Reports nothing.
void RemoveStaleTemporaryFiles(const std::filesystem::path& path);

}  // namespace lexmira
