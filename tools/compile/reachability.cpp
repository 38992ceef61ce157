#include "tools/compile/reachability.h"

#include <cstdio>
#include <optional>

#include "lookup/search_key.h"
#include "platform/unicode.h"
#include "store/dic_index.h"

namespace lexmira {

namespace {

// A character the entry box can hold in lower case and the key gets back upper-cased.
bool IsTypeable(char16_t c) {
  return c >= u' ' && c != u'\u0401' && UpperChar(LowerChar(c)) == c;
}

std::string CodePoint(char16_t c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

std::string Quoted(std::u16string_view text) { return "\"" + Utf16ToUtf8(text) + "\""; }

}  // namespace

std::u16string LongestTypeableKey(std::u16string_view headword) {
  std::size_t n = 0;
  while (n < headword.size() && IsTypeable(headword[n])) ++n;
  // The entry box trims the text, so a key never begins or ends with a space.
  if (n == 0 || headword[0] <= u' ') return {};
  while (headword[n - 1] <= u' ') --n;
  return std::u16string(headword.substr(0, n));
}

std::vector<Warning> FindUnreachable(const std::vector<SourceEntry>& entries,
                                     const DicIndex& index, const LetterRanges* ranges) {
  std::vector<Warning> warnings;
  for (std::size_t j = 0; j < entries.size(); ++j) {
    const std::u16string& h = entries[j].headword;
    const int line = entries[j].line;
    auto warn = [&](std::string text) { warnings.push_back({line, std::move(text)}); };

    if (h.empty()) {
      warn("empty headword: its index line has no value, so neither this article nor the "
           "next one can be shown");
      continue;
    }
    if (h.front() <= u' ') {
      warn("headword " + Quoted(h) + " begins with " + CodePoint(h.front()) +
           ", which the entry box trims away: no key can reach it");
      continue;
    }
    if (h.back() <= u' ') {
      warn("headword " + Quoted(h) + " ends with " + CodePoint(h.back()) +
           ", which the entry box trims away: it cannot be typed in full");
    }
    for (std::size_t k = 0; k < h.size(); ++k) {
      if (h[k] > u' ' && !IsTypeable(h[k])) {
        warn("headword " + Quoted(h) + " has " + CodePoint(h[k]) + " at character " +
             std::to_string(k + 1) + ", which a lower-casing entry box cannot give back");
        break;
      }
    }

    const std::u16string key = LongestTypeableKey(h);
    if (key.empty()) {
      warn("headword " + Quoted(h) + " cannot be reached by typing: no key is a prefix of it");
      continue;
    }
    const std::optional<std::int32_t> found = FindFirstMatch(index, ranges, LowerCase(key));
    if (found && *found == static_cast<std::int32_t>(j)) continue;
    if (!found) {
      warn("headword " + Quoted(h) + " cannot be reached by typing: the key " + Quoted(key) +
           " finds nothing in its letter range");
    } else if (entries[*found].headword == h) {
      warn("homonym of line " + std::to_string(entries[*found].line) +
           ": typing finds that entry first; this one is reached through the word list");
    } else {
      warn("headword " + Quoted(h) + " cannot be reached by typing: the key " + Quoted(key) +
           " finds " + Quoted(entries[*found].headword) + " (line " +
           std::to_string(entries[*found].line) + ") first");
    }
  }
  return warnings;
}

}  // namespace lexmira
