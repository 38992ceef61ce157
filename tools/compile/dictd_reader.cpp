/*
 * Reads a dictd index and its data into headwords and HTML bodies for a sink. ParseIndex checks
 * the whole index first and yields one record for each line that is not empty. ReadDictd then
 * visits the records by data offset, because the data stream cannot go back, and turns each byte
 * range into a spelling and a body. Headwords therefore reach the sink in data order, while errors
 * still name the index line. The file and byte versions just find or wrap the data and call
 * ReadDictd.
 */
#include "tools/compile/dictd_reader.h"

#include <algorithm>
#include <optional>

#include "platform/errors.h"
#include "platform/text_file.h"
#include "platform/unicode.h"
#include "tools/compile/importer.h"
#include "tools/compile/markup.h"

namespace lexmira {

namespace {

// "the entry "W" lies at bytes A to B of FILE, past its end (N bytes)"
std::string PastItsEnd(const std::string& quoted, std::uint64_t from, std::uint64_t to,
                       const std::string& data_name, std::optional<std::uint64_t> end) {
  std::string text = "the entry ";
  text += quoted;
  text += " lies at bytes ";
  text += std::to_string(from);
  text += " to ";
  text += std::to_string(to);
  text += " of ";
  text += data_name;
  text += ", past its end";
  // The size is left out when neither the reader nor the stream knows it.
  if (end) {
    text += " (";
    text += std::to_string(*end);
    text += " bytes)";
  }
  return text;
}

// The views point into the index bytes, which must outlive the records.
struct Record {
  std::uint32_t line = 0;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::string_view headword;
  std::string_view original;  // the optional fourth field
  bool special = false;       // a 00-database-* entry
};

// Gives 0 to 63, or -1 for a character outside the alphabet, padding '=' included.
int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The field is one number with its most significant digit first, not base 64 of bytes. "Bk" has
// the digits 1 and 36, so it gives 1 * 64 + 36 = 100. An empty field is refused rather than read
// as 0.
std::uint64_t DecodeNumber(std::string_view field, const char* what, const std::string& name,
                           std::uint32_t line) {
  if (field.empty())
    throw SourceError(name, static_cast<int>(line), std::string(what) + " is empty");
  std::uint64_t value = 0;
  for (char c : field) {
    const int digit = Base64Digit(c);
    if (digit < 0) {
      throw SourceError(name, static_cast<int>(line),
                        std::string(what) + " \"" + std::string(field) + "\" is not base 64");
    }
    // Tested before the shift, which would otherwise push the top bits out and leave a smaller,
    // wrong number.
    if (value > (UINT64_MAX >> 6)) {
      throw SourceError(name, static_cast<int>(line),
                        std::string(what) + " \"" + std::string(field) + "\" is too large");
    }
    value = value << 6 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

// Letters and digits alone, in upper case: how dictfmt folds a headword into its index key
// when the dictionary keeps no other characters.
std::u16string Folded(std::u16string_view text) {
  std::u16string out;
  for (char16_t c : text) {
    // A letter is known by having two cases, so "ad-hoc 2" becomes "ADHOC2".
    if ((c >= u'0' && c <= u'9') || UpperChar(c) != LowerChar(c)) out += UpperChar(c);
  }
  return out;
}

std::u16string DecodeUtf8(std::string_view bytes, const std::string& name, std::uint64_t offset,
                          const std::string& what) {
  if (const auto bad = FirstInvalidUtf8(bytes)) {
    // The bad byte is counted within the range, so the range's own offset is added to give its
    // place in the uncompressed data.
    throw ByteError(name, offset + *bad, "invalid UTF-8 in " + what);
  }
  return Utf8ToUtf16(bytes);
}

// Empty lines are passed over but still counted, so the numbers in messages match the file.
std::vector<Record> ParseIndex(std::string_view index, const std::string& name) {
  std::vector<Record> records;
  std::uint32_t line_number = 0;
  std::size_t begin = 0;
  while (begin < index.size()) {
    ++line_number;
    std::size_t end = index.find('\n', begin);
    // A last line without a break is still read: begin then lands past the end and stops the loop.
    if (end == index.npos) end = index.size();
    std::string_view line = index.substr(begin, end - begin);
    begin = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) continue;
    if (const auto bad = FirstInvalidUtf8(line)) {
      throw SourceError(name, static_cast<int>(line_number),
                        "invalid UTF-8 at byte " + std::to_string(*bad + 1) + " of the line");
    }
    std::string_view fields[4];
    std::size_t count = 0;
    std::size_t from = 0;
    // Cuts at no more than three tabs, so the fourth field takes the rest of the line, later tabs
    // included. "cat", TAB, "A", TAB, "Bk" gives a count of 3 and no original spelling.
    while (count < 4) {
      const std::size_t tab = count < 3 ? line.find('\t', from) : line.npos;
      fields[count++] = line.substr(from, tab == line.npos ? line.npos : tab - from);
      if (tab == line.npos) break;
      from = tab + 1;
    }
    if (count < 3) {
      throw SourceError(name, static_cast<int>(line_number),
                        "expected HEADWORD, TAB, OFFSET, TAB, LENGTH: this is not a dictd index");
    }
    Record r;
    r.line = line_number;
    r.headword = fields[0];
    r.offset = DecodeNumber(fields[1], "the offset", name, line_number);
    r.length = DecodeNumber(fields[2], "the length", name, line_number);
    r.original = count == 4 ? fields[3] : std::string_view();
    // Both spellings of the information entries occur, with and without the first hyphen.
    r.special = r.headword.starts_with("00-database-") || r.headword.starts_with("00database");
    records.push_back(r);
  }
  return records;
}

}  // namespace

void ReadDictd(std::string_view index, const std::string& index_name, ByteStream& data,
               EntrySink& sink, ImportStats& stats) {
  stats.format = "dictd";
  const std::vector<Record> records = ParseIndex(index, index_name);

  // The data are read once, front to back: the entries in the order of their offsets.
  std::vector<std::uint32_t> by_offset(records.size());
  // Indices are sorted instead of records, which stay in line order for the last loop. Equal
  // offsets keep their index order.
  for (std::size_t i = 0; i < by_offset.size(); ++i) by_offset[i] = static_cast<std::uint32_t>(i);
  std::stable_sort(by_offset.begin(), by_offset.end(), [&](std::uint32_t a, std::uint32_t b) {
    return records[a].offset < records[b].offset;
  });
  RangeReader reader(data);
  const std::string& data_name = data.Name();
  for (std::uint32_t i : by_offset) {
    const Record& r = records[i];
    const std::string quoted = "\"" + std::string(r.headword) + "\"";
    // The view lasts until the next Get, so the text is decoded into its own string within this
    // round. Several headwords may name the same range, since requests may overlap.
    const std::optional<std::string_view> bytes = reader.Get(r.offset, r.length);
    if (!bytes) {
      // The reader knows the length once it has met the end; before that the stream's declared
      // size serves, if there is one.
      const std::optional<std::uint64_t> end = reader.End() ? reader.End() : data.Size();
      throw SourceError(index_name, static_cast<int>(r.line),
                        PastItsEnd(quoted, r.offset, r.offset + r.length, data_name, end));
    }
    sink.Reading(data.SourcePosition(), data.SourceSize());
    const std::u16string text =
        DecodeUtf8(*bytes, data_name, r.offset,
                   "the entry " + quoted + " of index line " + std::to_string(r.line));
    if (r.special) {
      if (r.headword == "00-database-short" || r.headword == "00databaseshort") {
        // The entry repeats its name on its first line.
        const std::size_t first_break = text.find(u'\n');
        // The title is all the text after the first break, trimmed; without a break it is empty.
        stats.title = Utf16ToUtf8(Trim(first_break == text.npos
                                           ? std::u16string_view()
                                           : std::u16string_view(text).substr(first_break + 1)));
      }
      // Information entries get this far so that their range and UTF-8 are checked like the
      // others.
      continue;
    }
    const std::u16string headword = Utf8ToUtf16(r.original.empty() ? r.headword : r.original);
    const std::size_t first_break = text.find(u'\n');
    const std::u16string first_line = Trim(
        std::u16string_view(text).substr(0, first_break == text.npos ? text.size() : first_break));
    std::u16string_view body = text;
    ImportHeadword h;
    // The two comparisons let spellings differ in ways the index drops. For the headword "adhoc"
    // and the text "ad hoc", break, "for this", both fold to ADHOC, so "ad hoc" is displayed and
    // the body is "for this". When nothing matches, the first line stays in the body.
    if (!first_line.empty() &&
        (IndexKey(first_line) == IndexKey(headword) || Folded(first_line) == Folded(headword))) {
      h.display = first_line;
      body = first_break == text.npos ? std::u16string_view() : body.substr(first_break + 1);
    } else {
      h.display = headword;
    }
    const std::u16string trimmed = Trim(body);
    // The break puts the body on a line below the headword; an empty body gets none.
    const BodyId id =
        sink.AddBody(trimmed.empty() ? std::u16string() : u"<br>" + PlainTextToHtml(trimmed));
    h.indexed = h.display;
    h.place = Place{Place::kLine, r.line};
    sink.AddHeadword(std::move(h), id);
  }
  // Information entries never reach the sink as headwords, so they are counted here.
  for (const Record& r : records) {
    if (!r.special) continue;
    ++stats.entries_read;
    ++stats.skipped["database information entries (00-database-*)"];
  }
}

void ReadDictdFile(const std::filesystem::path& index_path, EntrySink& sink, ImportStats& stats) {
  const std::string index = ReadFileBytes(index_path);
  std::filesystem::path base = index_path;
  base.replace_extension();
  std::filesystem::path data_path;
  for (const char* ext : {".dict", ".dict.dz"}) {
    std::filesystem::path candidate = base;
    // The ending is appended, not replaced, so "a.b.index" leads to "a.b.dict" and keeps the inner
    // dot.
    candidate += ext;
    std::error_code ec;
    // With the error code a path that cannot be examined counts as absent instead of throwing.
    if (std::filesystem::is_regular_file(candidate, ec)) {
      data_path = candidate;
      break;
    }
  }
  if (data_path.empty()) {
    throw FileError(DisplayPath(index_path), "no data beside the index: neither " +
                                                 DisplayPath(base) + ".dict nor " +
                                                 DisplayPath(base) + ".dict.dz exists");
  }
  // Compression is told from the content, so a compressed file named .dict also opens.
  const std::unique_ptr<ByteStream> data = OpenSourceFile(data_path);
  ReadDictd(index, DisplayPath(index_path), *data, sink, stats);
}

std::vector<ImportedEntry> ReadDictdBytes(std::string_view index, std::string_view data,
                                          ImportStats* stats) {
  // Takes the counts when the caller passes no stats.
  ImportStats own;
  CollectingSink sink;
  const std::unique_ptr<ByteStream> stream = OpenSourceBytes(data, "test.dict");
  ReadDictd(index, "test.index", *stream, sink, stats ? *stats : own);
  return sink.Take();
}

}  // namespace lexmira
