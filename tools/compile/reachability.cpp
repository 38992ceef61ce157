#include "tools/compile/reachability.h"

#include <cstdio>
#include <optional>
#include <unordered_map>

#include "lookup/search_key.h"
#include "platform/unicode.h"

namespace lexmira {

namespace {

// A character the entry box can hold in lower case and the key gets back upper-cased.
bool IsTypeable(char16_t c) { return c >= u' ' && c != u'\u0401' && UpperChar(LowerChar(c)) == c; }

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

std::vector<Warning> FindUnreachable(const std::vector<SourceEntry>& entries, bool with_ranges) {
  // The viewer's lookup returns the first position in the key's scan range whose headword
  // begins with the key. With ranges that range holds exactly the headwords of the key's range
  // letter (the table is written only when each letter is contiguous), so the first position of
  // every (letter, prefix) pair answers each key at once instead of a scan per headword.
  std::unordered_map<std::u16string, std::int32_t> first_with_prefix;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::u16string& h = entries[i].headword;
    if (h.empty()) continue;
    std::u16string prefix(1, static_cast<char16_t>(with_ranges ? RangeEntry(h) : 0));
    for (char16_t c : h) {
      prefix += c;
      first_with_prefix.try_emplace(prefix, static_cast<std::int32_t>(i));
    }
  }
  auto find_first_match = [&](const std::u16string& key) -> std::optional<std::int32_t> {
    std::u16string prefix(1, static_cast<char16_t>(with_ranges ? RangeEntry(key) : 0));
    prefix += key;
    const auto it = first_with_prefix.find(prefix);
    if (it == first_with_prefix.end()) return std::nullopt;
    return it->second;
  };

  std::vector<Warning> warnings;
  for (std::size_t j = 0; j < entries.size(); ++j) {
    const std::u16string& h = entries[j].headword;
    const int line = entries[j].line;
    auto warn = [&](std::string text) { warnings.push_back({line, std::move(text)}); };

    if (h.empty()) {
      warn(
          "empty headword: its index line has no value, so neither this article nor the "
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
    const std::optional<std::int32_t> found = find_first_match(key);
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
