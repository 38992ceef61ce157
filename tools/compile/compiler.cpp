/*
 * Turns dictionary source text into the byte strings of the viewer's files and refuses a source
 * they could not hold. Compile parses the source and normalises the headwords, then settles the
 * order of the entries, which is also the order of the index. The range table, the offsets and the
 * index lines all count on that order, so grouping by letter comes before them. Articles are laid
 * end to end in one string while the index lines note where each one stops, and those lines are
 * encoded last. Errors carry a source line; lesser findings gather as warnings.
 */
#include "tools/compile/compiler.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "lookup/search_key.h"
#include "platform/unicode.h"
#include "store/dic_index.h"
#include "store/letter_ranges.h"
#include "tools/compile/data_bytes.h"
#include "tools/compile/reachability.h"

namespace lexmira {

namespace {

// The LetterRanges entry a headword belongs to; an empty one goes with the other characters.
int EntryOf(const std::u16string& headword) { return headword.empty() ? 0 : RangeEntry(headword); }

// Entry 0 has no single letter, 1 to 26 are A to Z, and 27 onwards count from U+0410, so 3 gives C
// and 28 gives Б.
std::string LetterName(int entry) {
  if (entry == 0) return "(other characters)";
  const char16_t letter = entry <= 26 ? static_cast<char16_t>(u'A' + entry - 1)
                                      : static_cast<char16_t>(u'\u0410' + entry - 27);
  return Utf16ToUtf8(std::u16string(1, letter));
}

std::string Describe(const SourceEntry& e, std::size_t position) {
  return "position " + std::to_string(position) + " (line " + std::to_string(e.line) + ", \"" +
         Utf16ToUtf8(e.headword) + "\")";
}

// Expects normalised headwords. An index line is headword, separator, number, CR LF, so either
// character inside a headword would blur where its parts end.
void CheckHeadwords(const std::vector<SourceEntry>& entries, const std::string& source_name) {
  for (const SourceEntry& e : entries) {
    if (e.headword.find(kNameValueSeparator) != e.headword.npos) {
      throw SourceError(source_name, e.line,
                        "the headword holds U+2030, the index's own separator");
    }
    if (e.headword.find(u'\r') != e.headword.npos) {
      throw SourceError(source_name, e.line, "the headword holds a carriage return");
    }
  }
}

void WarnAboutBold(const std::vector<SourceEntry>& entries, std::vector<Warning>& warnings) {
  for (const SourceEntry& e : entries) {
    if (e.article.empty() || e.headword.empty()) continue;
    // The headword is already in upper case with Ё as Е, while the article's start has just its Ё
    // replaced. For the headword ЕЖ an article starting ЁЖ matches and one starting Ёж brings a
    // warning. An article shorter than its headword gives a shorter prefix and warns too.
    if (ReplaceYo(std::u16string_view(e.article).substr(0, e.headword.size())) != e.headword) {
      warnings.push_back({e.line, "the article does not begin with its headword \"" +
                                      Utf16ToUtf8(e.headword) + "\"; the viewer sets its first " +
                                      std::to_string(e.headword.size()) + " characters in bold"});
    }
  }
}

// Each letter's headwords must be one stretch of the index: the lookup scans only that stretch.
std::array<LetterRange, kLetterRangeCount> BuildRanges(const std::vector<SourceEntry>& entries,
                                                       const std::string& source_name) {
  std::array<LetterRange, kLetterRangeCount> ranges;
  // A pair of -1 marks a letter without headwords.
  ranges.fill(LetterRange{-1, -1});
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int entry = EntryOf(entries[i].headword);
    LetterRange& r = ranges[entry];
    const auto position = static_cast<std::int32_t>(i);
    // Positions rise by one, so a range still growing ended at position - 1. With headwords on А,
    // Б, А the third finds last at 0 instead of 1 and throws. The entry after r.last, here the Б,
    // must belong to another letter, or it would have extended the range.
    if (r.first != -1 && r.last != position - 1) {
      throw SourceError(source_name, entries[i].line,
                        "the headwords of range letter " + LetterName(entry) +
                            " are not contiguous: " + Describe(entries[r.last], r.last) + " and " +
                            Describe(entries[i], i) + " are parted by " +
                            Describe(entries[r.last + 1], r.last + 1) +
                            "; reorder the source or use --group-ranges");
    }
    if (r.first == -1) r.first = position;
    r.last = position;
  }
  return ranges;
}

// lines[i] must belong to entries[i]: the ANSI branch goes back to the entry for the headword and
// source line of its error.
std::string EncodeIndex(const std::vector<SourceEntry>& entries,
                        const std::vector<std::u16string>& lines, IndexEncoding encoding,
                        const std::string& source_name) {
  std::string out;
  switch (encoding) {
    case IndexEncoding::kUtf16:
      out = "\xFF\xFE";
      for (const auto& line : lines) AppendUtf16Le(out, line);
      break;
    case IndexEncoding::kUtf8:
      out = "\xEF\xBB\xBF";
      for (const auto& line : lines) out += Utf16ToUtf8(line);
      break;
    case IndexEncoding::kAnsi:
      for (std::size_t i = 0; i < lines.size(); ++i) {
        bool lossy = false;
        // Windows-1251 whatever the system's code page: the file is read on Russian systems.
        out += EncodeWindows1251(lines[i], &lossy);
        if (!lossy) continue;
        // The flag tells of a loss somewhere in the line, so the headword is encoded again one
        // character at a time to name the first that has no byte.
        for (char16_t c : entries[i].headword) {
          bool missing = false;
          EncodeWindows1251(std::u16string(1, c), &missing);
          if (!missing) continue;
          char code[8];
          std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
          throw SourceError(source_name, entries[i].line,
                            "the headword \"" + Utf16ToUtf8(entries[i].headword) + "\" has " +
                                code + ", which the ANSI code page (Windows-1251) lacks; " +
                                "use --encoding utf16 or utf8");
        }
      }
      break;
  }
  return out;
}

}  // namespace

// Upper case comes first, so ё and Ё both end as Е.
std::u16string NormaliseHeadword(std::u16string_view headword) {
  return ReplaceYo(UpperCase(headword));
}

CompiledDictionary Compile(std::string_view source_bytes, const std::string& source_name,
                           const CompileOptions& options) {
  CompiledDictionary out;
  out.entries = ParseSource(source_bytes, source_name);
  std::vector<SourceEntry>& entries = out.entries;
  for (SourceEntry& e : entries) e.headword = NormaliseHeadword(e.headword);
  CheckHeadwords(entries, source_name);
  WarnAboutBold(entries, out.warnings);

  if (options.ranges == RangeMode::kGroupRanges) {
    // Stable, so headwords of one letter keep their source order; those of entry 0 come first.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
      return EntryOf(a.headword) < EntryOf(b.headword);
    });
  }
  if (options.ranges != RangeMode::kNone) {
    const auto table = BuildRanges(entries, source_name);
    out.dvc.emplace();
    for (const LetterRange& r : table) {
      AppendInt32Le(*out.dvc, r.first);
      AppendInt32Le(*out.dvc, r.last);
    }
  }

  // Counted before the file is built: 2 bytes for the mark, then 2 for each UTF-16 unit and 2 for
  // the zero that ends each article. Articles of 3 and 5 units give 2 + 8 + 12 = 22. The error
  // names the entry that crosses the limit.
  std::int64_t size = 2;
  for (const SourceEntry& e : entries) {
    size += 2 * static_cast<std::int64_t>(e.article.size()) + 2;
    if (size > options.max_article_file_bytes) {
      throw SourceError(source_name, e.line,
                        "the article file would grow beyond " +
                            std::to_string(options.max_article_file_bytes) +
                            " bytes, past what the index's signed 32-bit offsets address");
    }
  }

  out.uvs.reserve(static_cast<std::size_t>(size));
  out.uvs = "\xFF\xFE";
  std::vector<std::u16string> lines;
  lines.reserve(entries.size());
  for (const SourceEntry& e : entries) {
    AppendUtf16Le(out.uvs, e.article);
    std::u16string line = e.headword;
    line += kNameValueSeparator;
    // The number is taken after the article is appended and before its terminator, so it is the
    // byte offset at which the article ends. Articles of 3 and 5 units get 8 and 20.
    for (char c : std::to_string(out.uvs.size())) line += static_cast<char16_t>(c);
    line += u"\r\n";
    lines.push_back(std::move(line));
    out.uvs.append(2, '\0');
  }
  out.ogl = EncodeIndex(entries, lines, options.encoding, source_name);

  std::vector<Warning> unreachable = FindUnreachable(entries, out.dvc.has_value());
  out.warnings.insert(out.warnings.end(), unreachable.begin(), unreachable.end());
  // Stable, so on one source line a bold warning stays ahead of an unreachable one.
  std::stable_sort(out.warnings.begin(), out.warnings.end(),
                   [](const Warning& a, const Warning& b) { return a.line < b.line; });
  return out;
}

}  // namespace lexmira
