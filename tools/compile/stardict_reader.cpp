/*
 * Imports a StarDict dictionary. The counts and options of the .ifo steer the parsing of the .idx
 * word list and the .syn synonyms, and both are checked before any article data are read. The
 * records are then taken in the order of their offsets, and FieldConverter turns the typed fields
 * of each into HTML. The sink gets that body first, then the headword that refers to it by BodyId;
 * synonyms come last, since they reuse their entries' bodies. ReadStarDictFile and
 * ReadStarDictBytes gather the parts from disk or memory for ReadStarDict.
 */
#include "tools/compile/stardict_reader.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/errors.h"
#include "platform/text_file.h"
#include "platform/unicode.h"
#include "tools/compile/gzip_stream.h"
#include "tools/compile/importer.h"
#include "tools/compile/markup.h"
#include "tools/compile/xdxf.h"

namespace lexmira {

namespace fs = std::filesystem;

namespace {

// Compared with the whole first line, untrimmed, so even a trailing blank gets the file refused.
constexpr std::string_view kMagic = "StarDict's dict ifo file";

struct Info {
  std::string version;
  std::uint64_t word_count = 0;
  std::optional<std::uint64_t> syn_word_count;
  std::uint64_t idx_file_size = 0;
  // Stays 32 unless a version 3.0.0 file asks for 64; ParseIdx divides it by 8 to get the width of
  // an offset in bytes.
  int offset_bits = 32;
  // One type letter per field, in order. Empty means that each field in the data carries its own
  // letter.
  std::string same_type_sequence;
};

struct Record {
  // Points into the .idx bytes, which must outlive the record.
  std::string_view word;
  std::uint64_t offset = 0;
  std::uint32_t size = 0;
  std::uint64_t idx_byte = 0;  // where the record begins in the .idx
};

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<std::uint64_t> Decimal(std::string_view text) {
  // Nineteen digits are the most that cannot overflow: 9999999999999999999 is below 2^64, while a
  // number of twenty digits may exceed it. Leading zeros count towards the limit.
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

Info ParseIfo(std::string_view ifo, const std::string& name, ImportStats& stats) {
  if (ifo.starts_with("\xEF\xBB\xBF")) ifo.remove_prefix(3);
  if (const auto bad = FirstInvalidUtf8(ifo)) throw ByteError(name, *bad, "invalid UTF-8");
  std::vector<std::string_view> lines;
  std::size_t begin = 0;
  // Running up to i == size() closes the last line even when no line end follows it. CR LF counts
  // as one end, so that the line numbers in messages stay right.
  for (std::size_t i = 0; i <= ifo.size(); ++i) {
    if (i < ifo.size() && ifo[i] != '\n' && ifo[i] != '\r') continue;
    lines.push_back(ifo.substr(begin, i - begin));
    if (i + 1 < ifo.size() && ifo[i] == '\r' && ifo[i + 1] == '\n') ++i;
    begin = i + 1;
  }
  if (lines.empty() || lines[0] != kMagic) {
    throw SourceError(
        name, 1,
        "not a StarDict dictionary: the first line is not \"" + std::string(kMagic) + "\"");
  }
  Info info;
  std::map<std::string, int> seen;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const int line = static_cast<int>(k + 1);
    const std::string_view text = TrimBlanks(lines[k]);
    if (text.empty()) continue;
    const std::size_t equal = text.find('=');
    if (equal == text.npos) throw SourceError(name, line, "expected KEY=VALUE");
    const std::string key(TrimBlanks(text.substr(0, equal)));
    const std::string_view value = TrimBlanks(text.substr(equal + 1));
    // The version has to come first because idxoffsetbits is honoured or ignored according to it.
    if (seen.empty() && key != "version") {
      throw SourceError(name, line, "the first key is " + Quoted(key) + ", not \"version\"");
    }
    seen[key] = line;
    auto number = [&]() {
      const std::optional<std::uint64_t> n = Decimal(value);
      if (!n) throw SourceError(name, line, key + " " + Quoted(value) + " is not a number");
      return *n;
    };
    if (key == "version") {
      if (value != "2.4.2" && value != "3.0.0") {
        throw SourceError(name, line, "version " + Quoted(value) + " is neither 2.4.2 nor 3.0.0");
      }
      info.version = value;
    } else if (key == "bookname") {
      stats.title = value;
    } else if (key == "wordcount") {
      info.word_count = number();
    } else if (key == "synwordcount") {
      info.syn_word_count = number();
    } else if (key == "idxfilesize") {
      info.idx_file_size = number();
    } else if (key == "idxoffsetbits") {
      const std::uint64_t bits = number();
      if (bits != 32 && bits != 64) {
        throw SourceError(name, line, "idxoffsetbits is " + std::string(value) + ", not 32 or 64");
      }
      // Only version 3.0.0 knows the option.
      if (info.version == "3.0.0") info.offset_bits = static_cast<int>(bits);
    } else if (key == "sametypesequence") {
      for (char c : value) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
          throw SourceError(name, line,
                            "sametypesequence " + Quoted(value) + " holds a non-letter");
        }
      }
      info.same_type_sequence = value;
    }
  }
  // Without these two ParseIdx has nothing to check the word list against. A missing synwordcount
  // is reported only when there is a .syn.
  for (const char* required : {"wordcount", "idxfilesize"}) {
    if (!seen.count(required)) {
      throw FileError(name, std::string("the required key ") + required + " is missing");
    }
  }
  return info;
}

std::uint64_t BigEndian(std::string_view bytes) {
  std::uint64_t value = 0;
  // The bytes 00 00 01 2C give 300. The cast matters where char is signed: a byte such as FF would
  // otherwise extend to all ones and spoil the higher bits. At most 8 bytes fit.
  for (char c : bytes) value = value << 8 | static_cast<unsigned char>(c);
  return value;
}

// A NUL-ended UTF-8 word at pos; advances pos past the NUL.
std::string_view Word(std::string_view file, std::size_t& pos, const std::string& name,
                      const std::string& what) {
  const std::size_t nul = file.find('\0', pos);
  if (nul == file.npos) {
    throw ByteError(name, pos, what + " is cut short: no NUL ends its word");
  }
  const std::string_view word = file.substr(pos, nul - pos);
  if (const auto bad = FirstInvalidUtf8(word)) {
    throw ByteError(name, pos + *bad, "invalid UTF-8 in the word of " + what);
  }
  // At most file.size(), so callers can subtract pos from the size without wrapping round.
  pos = nul + 1;
  return word;
}

std::vector<Record> ParseIdx(std::string_view idx, const std::string& name, const Info& info) {
  // The size is that of the unpacked list; ReadStarDictBytes, for one, unpacks a gzip list before
  // it gets here.
  if (idx.size() != info.idx_file_size) {
    throw FileError(name, "holds " + std::to_string(idx.size()) +
                              " bytes, but the .ifo's idxfilesize says " +
                              std::to_string(info.idx_file_size));
  }
  const std::size_t offset_bytes = info.offset_bits / 8;
  std::vector<Record> records;
  std::size_t pos = 0;
  while (pos < idx.size()) {
    const std::size_t start = pos;
    const std::string what = "record " + std::to_string(records.size() + 1);
    const std::string_view word = Word(idx, pos, name, what);
    // After the word come the offset and a 4-byte size. With 32-bit offsets "cat" takes 3 + 1 + 4
    // + 4 = 12 bytes, with 64-bit ones 16, and the next record begins right there.
    if (idx.size() - pos < offset_bytes + 4) {
      throw ByteError(name, start, what + " is cut short: its offset and size are missing");
    }
    Record r;
    r.word = word;
    r.offset = BigEndian(idx.substr(pos, offset_bytes));
    r.size = static_cast<std::uint32_t>(BigEndian(idx.substr(pos + offset_bytes, 4)));
    r.idx_byte = start;
    pos += offset_bytes + 4;
    records.push_back(r);
  }
  if (records.size() != info.word_count) {
    throw FileError(name, "holds " + std::to_string(records.size()) +
                              " records, but the .ifo's wordcount says " +
                              std::to_string(info.word_count));
  }
  return records;
}

// Converts the data of one record at a time. Convert splits them into fields, by the common type
// sequence or by the letter before each field, and Append adds the HTML of a field or counts it as
// dropped. Both the error offsets and the messages refer to the .dict, not to the record.
class FieldConverter {
 public:
  FieldConverter(const std::string& name, ImportStats& stats) : name_(name), stats_(stats) {}

  // The HTML of one record's data, which begin at byte offset of the .dict.
  std::u16string Convert(std::string_view data, const std::string& sequence, std::uint64_t offset,
                         const std::string& what) {
    std::u16string html;
    std::size_t pos = 0;
    auto field_error = [&](char type, std::string_view text) {
      return ByteError(name_, offset + pos,
                       what + ": field '" + std::string(1, type) + "' " + std::string(text));
    };
    // Returns the field at pos and moves pos past it. Lower-case types end at a NUL, upper-case
    // ones begin with a 4-byte size. The last field of a common sequence needs neither, as the
    // record's end bounds it: with "tm" and the data "kat", NUL, "cat", t is "kat" and m is "cat".
    // Without a sequence, a missing NUL also lets the field run to the end.
    auto take = [&](char type, bool last) -> std::string_view {
      std::string_view field;
      if (IsLower(type)) {
        const std::size_t nul = data.find('\0', pos);
        if (nul == data.npos && !last && !sequence.empty()) {
          throw field_error(type, "is not ended by NUL within the record");
        }
        field = data.substr(pos, (nul == data.npos ? data.size() : nul) - pos);
        pos = nul == data.npos ? data.size() : nul + 1;
      } else if (last && !sequence.empty()) {
        field = data.substr(pos);
        pos = data.size();
      } else {
        if (data.size() - pos < 4) throw field_error(type, "has no room for its size");
        const std::uint64_t size = BigEndian(data.substr(pos, 4));
        // Comparing with what remains, rather than adding size to pos, cannot overflow. The check
        // above has made sure that the 4 subtracted bytes are there.
        if (size > data.size() - pos - 4) throw field_error(type, "runs past the record's end");
        field = data.substr(pos + 4, static_cast<std::size_t>(size));
        pos += 4 + static_cast<std::size_t>(size);
      }
      return field;
    };
    if (!sequence.empty()) {
      for (std::size_t k = 0; k < sequence.size(); ++k) {
        // Kept because take moves pos on. The types that Append decodes as text are lower-case and
        // have no size in front, so this is the first byte of their text and an encoding error can
        // name its exact place.
        const std::size_t at = pos;
        const std::string_view field = take(sequence[k], k + 1 == sequence.size());
        Append(html, sequence[k], field, offset + at, what);
      }
    } else {
      // Every round consumes at least the type letter, so the loop ends even when the fields are
      // empty.
      while (pos < data.size()) {
        const char type = data[pos];
        if (!IsLower(type) && !(type >= 'A' && type <= 'Z')) {
          char code[8];
          std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(type));
          throw ByteError(name_, offset + pos,
                          what + ": the field type " + code + " is not a letter");
        }
        ++pos;
        const std::size_t at = pos;
        const std::string_view field = take(type, false);
        Append(html, type, field, offset + at, what);
      }
    }
    return html;
  }

 private:
  static bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

  std::u16string Text(std::string_view field, std::uint64_t offset, const std::string& what,
                      char type) {
    if (const auto bad = FirstInvalidUtf8(field)) {
      throw ByteError(name_, offset + *bad,
                      what + ": invalid UTF-8 in field '" + std::string(1, type) + "'");
    }
    return Utf8ToUtf16(field);
  }

  void Append(std::u16string& html, char type, std::string_view field, std::uint64_t offset,
              const std::string& what) {
    std::u16string piece;
    switch (type) {
      case 'm':
      case 'y':
        piece = PlainTextToHtml(Text(field, offset, what, type));
        break;
      case 'l':  // in the writer's locale encoding, which the file does not name
        // Does not go through Text, whose check would throw and end the import over a field that
        // may well not be UTF-8.
        piece = PlainTextToHtml(Utf8ToUtf16(field));
        break;
      case 't':
        piece = u"[" + PlainTextToHtml(Text(field, offset, what, type)) + u"]";
        break;
      case 'g': {  // Pango markup: close enough to HTML; its line breaks are text
        const std::u16string text = Text(field, offset, what, type);
        // Everything except line ends passes unescaped, so that the tags survive. Dropping CR
        // makes CR LF one break, not two.
        for (char16_t c : text) {
          if (c == u'\n') {
            piece += u"<br>";
          } else if (c != u'\r') {
            piece += c;
          }
        }
        break;
      }
      case 'h':
        piece = Text(field, offset, what, type);
        break;
      case 'x':
        piece = XdxfToHtml(Text(field, offset, what, type), stats_);
        break;
      case 'r': {
        // Counts the lines that hold something, one resource each: "a", LF, LF, "b" gives 2. A CR
        // alone does not start a line, so blank CR LF lines are not counted.
        std::uint64_t files = 0;
        bool in_line = false;
        for (char c : field) {
          if (c == '\n') {
            in_line = false;
          } else if (!in_line && c != '\r') {
            in_line = true;
            ++files;
          }
        }
        stats_.media_dropped += files;
        return;
      }
      case 'W':
      case 'P':
        ++stats_.media_dropped;
        return;
      default:
        // Tallied by quoted letter, such as 'k', and the import goes on.
        ++stats_.dropped_fields[std::string("'") + type + "'"];
        return;
    }
    // An empty field leaves no break behind. Any other piece, even the first, gets a break in
    // front, so a non-empty body begins with one.
    if (piece.empty()) return;
    html += u"<br>";
    html += piece;
  }

  const std::string& name_;
  ImportStats& stats_;
};

}  // namespace

void ReadStarDict(const StarDictParts& parts, ByteStream& dict, EntrySink& sink,
                  ImportStats& stats) {
  stats.format = "StarDict";
  const Info info = ParseIfo(parts.ifo, parts.ifo_name, stats);
  const std::vector<Record> records = ParseIdx(parts.idx, parts.idx_name, info);

  struct Synonym {
    std::string_view word;
    std::uint32_t entry;
  };
  std::vector<Synonym> synonyms;
  if (parts.syn) {
    // The count is demanded only when synonyms are present; a synwordcount without a .syn is not
    // checked.
    if (!info.syn_word_count) {
      throw FileError(parts.ifo_name, "gives no synwordcount for " + parts.syn_name);
    }
    const std::string_view syn = *parts.syn;
    std::size_t pos = 0;
    while (pos < syn.size()) {
      const std::size_t start = pos;
      const std::string what = "synonym " + std::to_string(synonyms.size() + 1);
      const std::string_view word = Word(syn, pos, parts.syn_name, what);
      if (syn.size() - pos < 4) {
        throw ByteError(parts.syn_name, start, what + " is cut short: its entry number is missing");
      }
      const std::uint64_t entry = BigEndian(syn.substr(pos, 4));
      pos += 4;
      // The entry number counts from 0, unlike the record numbers in messages. This check is what
      // allows records[s.entry] and bodies[s.entry] below to go without one.
      if (entry >= records.size()) {
        throw ByteError(parts.syn_name, start,
                        what + " names entry " + std::to_string(entry) +
                            ", but the word list has " + std::to_string(records.size()));
      }
      synonyms.push_back({word, static_cast<std::uint32_t>(entry)});
    }
    if (synonyms.size() != *info.syn_word_count) {
      throw FileError(parts.syn_name, "holds " + std::to_string(synonyms.size()) +
                                          " synonyms, but the .ifo's synwordcount says " +
                                          std::to_string(*info.syn_word_count));
    }
  }

  // The data are read once, front to back: the records in the order of their offsets.
  std::vector<std::uint32_t> by_offset(records.size());
  for (std::size_t i = 0; i < by_offset.size(); ++i) by_offset[i] = static_cast<std::uint32_t>(i);
  // Offsets 200, 0 and 90 give the order 1, 2, 0. Being stable, the sort keeps records with equal
  // offsets in word list order, so the result is the same on each run.
  std::stable_sort(by_offset.begin(), by_offset.end(), [&](std::uint32_t a, std::uint32_t b) {
    return records[a].offset < records[b].offset;
  });
  // Indexed by position in the word list, not by reading order, because the synonyms refer to
  // entries that way.
  std::vector<BodyId> bodies(records.size());
  RangeReader reader(dict);
  FieldConverter converter(dict.Name(), stats);
  for (std::uint32_t i : by_offset) {
    const Record& r = records[i];
    const std::string what = "record " + std::to_string(i + 1) + " " + Quoted(r.word);
    const std::optional<std::string_view> data = reader.Get(r.offset, r.size);
    if (!data) {
      // Prefers the end the reader has found to the size the stream gives; when neither is known,
      // the message leaves the length out.
      const std::optional<std::uint64_t> end = reader.End() ? reader.End() : dict.Size();
      throw ByteError(parts.idx_name, r.idx_byte,
                      what + " lies at bytes " + std::to_string(r.offset) + " to " +
                          std::to_string(r.offset + r.size) + " of " + dict.Name() +
                          ", past its end" +
                          (end ? " (" + std::to_string(*end) + " bytes)" : std::string()));
    }
    sink.Reading(dict.SourcePosition(), dict.SourceSize());
    bodies[i] = sink.AddBody(converter.Convert(*data, info.same_type_sequence, r.offset, what));
    ImportHeadword h;
    h.display = Utf8ToUtf16(r.word);
    h.indexed = h.display;
    // The number in the word list, counted from 1. It keeps the original position, since headwords
    // reach the sink in the order of their data.
    h.place = Place{Place::kRecord, static_cast<std::uint32_t>(i + 1)};
    sink.AddHeadword(std::move(h), bodies[i]);
  }
  for (std::size_t k = 0; k < synonyms.size(); ++k) {
    const Synonym& s = synonyms[k];
    const std::u16string entry_word = Utf8ToUtf16(records[s.entry].word);
    ImportHeadword h;
    h.display = Utf8ToUtf16(s.word);
    // Both words would be looked up under the same key, so the synonym would add nothing. It never
    // reaches the sink and is therefore counted here as read and skipped.
    if (IndexKey(h.display) == IndexKey(entry_word)) {
      ++stats.entries_read;
      ++stats.skipped["synonyms equal to their entry's headword"];
      continue;
    }
    h.indexed = h.display;
    // The arrow names the entry whose article is shown. The word becomes part of HTML here, hence
    // the escaping; h.display stays plain.
    h.intro = u" \u2192 <b>" + Escaped(entry_word) + u"</b>";
    h.place = Place{Place::kSynonym, static_cast<std::uint32_t>(k + 1)};
    sink.AddHeadword(std::move(h), bodies[s.entry]);
  }
}

void ReadStarDictFile(const fs::path& ifo_path, EntrySink& sink, ImportStats& stats) {
  fs::path base = ifo_path;
  base.replace_extension();
  auto beside = [&](std::initializer_list<const char*> exts) -> std::optional<fs::path> {
    for (const char* ext : exts) {
      fs::path candidate = base;
      // Appended, not set with replace_extension, which would cut a name that has dots: "a.b.ifo"
      // gives the base "a.b", and this makes "a.b.idx" and not "a.idx".
      candidate += ext;
      std::error_code ec;
      // The first extension that exists wins, so a plain file is preferred to its compressed twin.
      // With the error code, a failed query counts as absent and does not throw.
      if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
  };
  const std::string ifo = ReadFileBytes(ifo_path);
  StarDictParts parts;
  parts.ifo = ifo;
  parts.ifo_name = DisplayPath(ifo_path);

  const std::optional<fs::path> idx_path = beside({".idx", ".idx.gz"});
  const std::optional<fs::path> dict_path = beside({".dict", ".dict.dz"});
  if (!idx_path || !dict_path) {
    const std::string b = DisplayPath(base);
    throw FileError(
        parts.ifo_name,
        !idx_path ? "no word list beside it: neither " + b + ".idx nor " + b + ".idx.gz exists"
                  : "no data beside it: neither " + b + ".dict nor " + b + ".dict.dz exists");
  }
  std::string idx;
  {
    // The word list is read whole and its stream closed at the end of this block, while the .dict
    // below stays a stream.
    const std::unique_ptr<ByteStream> stream = OpenSourceFile(*idx_path);
    idx = ReadAll(*stream);
  }
  parts.idx = idx;
  parts.idx_name = DisplayPath(*idx_path);
  std::string syn;
  if (const std::optional<fs::path> syn_path = beside({".syn"})) {
    syn = ReadFileBytes(*syn_path);
    parts.syn = syn;
    parts.syn_name = DisplayPath(*syn_path);
  }
  const std::unique_ptr<ByteStream> dict = OpenSourceFile(*dict_path);
  ReadStarDict(parts, *dict, sink, stats);
}

std::vector<ImportedEntry> ReadStarDictBytes(std::string_view ifo, std::string_view idx,
                                             std::string_view dict,
                                             std::optional<std::string_view> syn,
                                             ImportStats* stats) {
  ImportStats own;
  CollectingSink sink;
  StarDictParts parts;
  parts.ifo = ifo;
  parts.ifo_name = "test.ifo";
  std::string idx_plain;
  if (idx.starts_with("\x1F\x8B")) {
    // Kept in a variable of the function, because idx is only a view and must stay valid until
    // ReadStarDict returns.
    idx_plain = GunzipBytes(idx, "test.idx.gz");
    idx = idx_plain;
  }
  parts.idx = idx;
  parts.idx_name = "test.idx";
  parts.syn = syn;
  parts.syn_name = "test.syn";
  const std::unique_ptr<ByteStream> stream = OpenSourceBytes(dict, "test.dict");
  // A caller that passes no stats still needs somewhere for the counts to go, which is what own is
  // for.
  ReadStarDict(parts, *stream, sink, stats ? *stats : own);
  return sink.Take();
}

}  // namespace lexmira
