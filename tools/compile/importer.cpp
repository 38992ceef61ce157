/*
 * Turns a dictionary of another format into an article file, its index and an optional
 * letter-range table. ReadSource runs the reader for the format, which feeds SpoolingSink: bodies
 * go to a temporary file, headwords into memory. ImportDictionary then sorts the headwords, groups
 * equal keys and runs ArticleComposer twice over the groups, first to learn each article's length
 * for the index lines, then to write the text, so both passes must produce identical pieces. The
 * checks on size and code page come before DataSetWriter is created. SummaryLine puts the
 * resulting counts into words.
 */
#include "tools/compile/importer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

#include "lookup/search_key.h"
#include "platform/errors.h"
#include "platform/unicode.h"
#include "store/dic_index.h"
#include "store/letter_ranges.h"
#include "tools/compile/data_bytes.h"
#include "tools/compile/dictd_reader.h"
#include "tools/compile/dsl_reader.h"
#include "tools/compile/markup.h"
#include "tools/compile/output.h"
#include "tools/compile/reachability.h"
#include "tools/compile/stardict_reader.h"

namespace lexmira {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kWarningsShown = 10;

bool EndsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// A file of the converted bodies, UTF-16LE, in the order the reader gave them: the articles
// are written in index order from it, so that no more than one is held in memory.
class Spool {
 public:
  // Tries up to 100 random names in the temporary folder. A name already taken is passed over,
  // since opening with trunc would empty that file; when no attempt opens one, the last path tried
  // goes into the error.
  Spool() {
    std::random_device random;
    const fs::path folder = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100 && !file_.is_open(); ++attempt) {
      char name[40];
      std::snprintf(name, sizeof name, "lexmira-import-%08x.tmp", random());
      path_ = folder / name;
      std::error_code ec;
      if (fs::exists(path_, ec)) continue;
      file_.open(path_, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
    }
    if (!file_.is_open()) throw CannotCreateFileError(path_, EACCES);
  }
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;
  ~Spool() {
    // Closed before the removal, as Windows does not normally delete a file that is still open.
    // The error code overload keeps a failed removal from throwing out of the destructor.
    file_.close();
    std::error_code ec;
    fs::remove(path_, ec);
  }

  // Returns the byte offset at which the body begins. Writing goes on from the stream's current
  // position, so all bodies must be appended before the first Read moves it.
  std::uint64_t Append(std::u16string_view text) {
    const std::uint64_t offset = size_;
    bytes_.clear();
    for (char16_t c : text) {
      bytes_ += static_cast<char>(c & 0xFF);
      bytes_ += static_cast<char>(c >> 8);
    }
    file_.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    if (!file_) throw CannotCreateFileError(path_, EIO);
    size_ += bytes_.size();
    return offset;
  }
  // The UTF-16LE bytes of one body.
  const std::string& Read(std::uint64_t offset, std::uint32_t units) {
    // The first read pushes out what is still buffered; if that fails, the stream stays in its
    // failed state and the check after the read throws. The result refers to bytes_ and holds only
    // until the next call of Read or Append.
    if (!reading_) {
      file_.flush();
      reading_ = true;
    }
    bytes_.resize(2 * std::size_t{units});
    file_.seekg(static_cast<std::streamoff>(offset));
    file_.read(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    if (!file_) throw CannotOpenFileError(path_, EIO);
    return bytes_;
  }

 private:
  fs::path path_;
  std::fstream file_;
  std::uint64_t size_ = 0;
  std::string bytes_;
  bool reading_ = false;
};

struct Body {
  std::uint64_t offset;
  std::uint32_t units;
};

// One index headword: texts in the arena, the body in the spool.
struct Entry {
  std::uint32_t key_offset = 0;
  std::uint32_t key_length = 0;
  std::uint32_t display_offset = 0;
  std::uint32_t display_length = 0;
  std::uint32_t intro = 0;  // 0 for none, else 1 + position in intros
  BodyId body{};
  Place place;
  std::uint8_t range = 0;
};

// Keeps what a reader delivers: bodies in the spool, the other texts in memory. A BodyId is the
// position in bodies_. stats_ and progress_ are references, so what they refer to must outlive the
// sink.
class SpoolingSink : public EntrySink {
 public:
  SpoolingSink(ImportStats& stats, const ProgressFn& progress)
      : stats_(stats), progress_(progress) {}

  BodyId AddBody(std::u16string_view html) override {
    // The viewer ends an article at its first U+0000.
    std::u16string clean;
    // clean is declared outside this block because html views it until the body has been appended.
    if (html.find(u'\0') != html.npos) {
      clean.assign(html);
      std::erase(clean, u'\0');
      html = clean;
    }
    if (html.size() > static_cast<std::size_t>(kMaxArticleFileBytes / 2)) {
      throw ECompileError("an article of " + std::to_string(html.size()) +
                          " characters: more than the article file can address");
    }
    bodies_.push_back(Body{spool_.Append(html), static_cast<std::uint32_t>(html.size())});
    return static_cast<BodyId>(bodies_.size() - 1);
  }

  // Counts the headword before deciding whether to keep it, so entries_read includes those skipped
  // below. The key made from indexed decides order and merging; display is stored apart for the
  // article's text.
  void AddHeadword(ImportHeadword headword, BodyId body) override {
    ++stats_.entries_read;
    const std::u16string key = IndexKey(headword.indexed);
    if (key.empty()) {
      ++stats_.skipped["empty headword"];
      return;
    }
    // An index line is the key, this separator and a number, so a key that holds the separator
    // would make the line ambiguous.
    if (key.find(kNameValueSeparator) != key.npos) {
      ++stats_.skipped["headword holds U+2030, the index's separator"];
      return;
    }
    Entry e;
    e.key_offset = Store(key);
    e.key_length = static_cast<std::uint32_t>(key.size());
    e.display_offset = Store(headword.display);
    e.display_length = static_cast<std::uint32_t>(headword.display.size());
    e.intro = 0;
    if (!headword.intro.empty()) {
      intros_.push_back(std::move(headword.intro));
      e.intro = static_cast<std::uint32_t>(intros_.size());
    }
    e.body = body;
    e.place = headword.place;
    e.range = static_cast<std::uint8_t>(RangeEntry(key));
    entries_.push_back(e);
  }

  void Reading(std::uint64_t done, std::uint64_t total) override {
    if (progress_) progress_("reading", done, total);
  }

  // The view stays valid only while no headword is added, since growth may move arena_; the
  // entries hold offsets, which growth leaves valid.
  std::u16string_view Key(const Entry& e) const {
    return std::u16string_view(arena_).substr(e.key_offset, e.key_length);
  }
  std::u16string_view Display(const Entry& e) const {
    return std::u16string_view(arena_).substr(e.display_offset, e.display_length);
  }
  const std::u16string& Intro(const Entry& e) const {
    static const std::u16string none;
    return e.intro ? intros_[e.intro - 1] : none;
  }
  const std::vector<Entry>& Entries() const { return entries_; }
  const Body& BodyOf(const Entry& e) const { return bodies_.at(e.body); }
  Spool& SpoolFile() { return spool_; }

 private:
  std::uint32_t Store(std::u16string_view text) {
    if (arena_.size() + text.size() > UINT32_MAX) {
      throw ECompileError("the headwords come to more than 4 Gi characters");
    }
    const auto offset = static_cast<std::uint32_t>(arena_.size());
    arena_ += text;
    return offset;
  }

  ImportStats& stats_;
  const ProgressFn& progress_;
  Spool spool_;
  std::u16string arena_;
  std::vector<std::u16string> intros_;
  std::vector<Body> bodies_;
  std::vector<Entry> entries_;
};

std::string Describe(const std::string& source, const Place& place) {
  switch (place.kind) {
    case Place::kLine:
      return source + ":" + std::to_string(place.number);
    case Place::kRecord:
      return source + ": record " + std::to_string(place.number);
    case Place::kSynonym:
      return source + ": synonym " + std::to_string(place.number);
  }
  return source;
}

// The pieces of one article: the first headword's opening, then each further entry of the
// group in a block of its own. A body that two headwords of one group share (one card's two
// spellings) appears once.
class ArticleComposer {
 public:
  ArticleComposer(SpoolingSink& sink, const std::vector<std::uint32_t>& order)
      : sink_(sink), order_(order) {}

  // For the group at order[begin, end): calls text(piece) for literal text and body(entry) for
  // each body, in article order; returns the article's length in code units.
  template <typename TextFn, typename BodyFn>
  std::uint64_t Compose(std::size_t begin, std::size_t end, TextFn&& text, BodyFn&& body) {
    std::uint64_t units = 0;
    auto emit = [&](std::u16string_view piece) {
      units += piece.size();
      text(piece);
    };
    const std::vector<Entry>& entries = sink_.Entries();
    const Entry& first = entries[order_[begin]];
    emit(HeadwordOpening(sink_.Display(first), first.key_length));
    for (std::size_t k = begin; k < end; ++k) {
      const Entry& e = entries[order_[k]];
      // Headwords of the group with the same BodyId share one body; the later one is left out
      // whole, its display and intro included. The first entry has nothing before it and is always
      // written. The search is quadratic, but only in the size of one group.
      bool repeated = false;
      for (std::size_t j = begin; j < k && !repeated; ++j) {
        repeated = entries[order_[j]].body == e.body;
      }
      if (repeated) continue;
      if (k > begin) {
        emit(u"<div style=\"margin-top:1em\"><b>");
        emit(Escaped(sink_.Display(e)));
        emit(u"</b>");
      }
      emit(sink_.Intro(e));
      // The length comes from the body's record, so the measuring pass never reads the spool.
      units += sink_.BodyOf(e).units;
      body(e);
      if (k > begin) emit(u"</div>");
    }
    return units;
  }

 private:
  SpoolingSink& sink_;
  const std::vector<std::uint32_t>& order_;
};

// Warnings for headwords the typed lookup cannot reach, over the sorted index: a headword that
// can be typed in full always is (it precedes every other one it is a prefix of), so only the
// others need the search for the first headword beginning with their longest typeable key.
std::vector<std::string> UnreachableWarnings(const SpoolingSink& sink,
                                             const std::vector<std::uint32_t>& order,
                                             const std::vector<std::uint32_t>& heads,
                                             const std::string& source, std::uint64_t& count) {
  const std::vector<Entry>& entries = sink.Entries();
  // Each range letter's stretch of the index, as [first, end) of group numbers.
  std::array<std::pair<std::size_t, std::size_t>, kLetterRangeCount> letters;
  // An end of 0 marks a letter without headwords, as a real end is i + 1. The groups are sorted by
  // range first, so those of one letter are adjacent and one pair describes them.
  letters.fill({0, 0});
  const std::size_t count_of_groups = heads.size() - 1;
  for (std::size_t i = 0; i < count_of_groups; ++i) {
    auto& g = letters[entries[order[heads[i]]].range];
    if (g.second == 0) g.first = i;
    g.second = i + 1;
  }
  auto key_at = [&](std::size_t i) { return sink.Key(entries[order[heads[i]]]); };
  // In either list mode the first headword that begins with a headword's longest typeable key
  // lies in the key's letter stretch, which is the headword's own: the letter hangs on the
  // first two characters, and a key stops short of two only before one that is no capital.
  auto first_match = [&](const std::u16string& key) -> std::optional<std::size_t> {
    const auto [begin, end] = letters[RangeEntry(key)];
    // Lower bound: the first key not less than the given one. If any key begins with the given
    // text, the one at lo does: among AB, ABC and AD, a search for AB stops at AB, and one for ABB
    // at ABC, which fails the test below.
    std::size_t lo = begin, hi = end;
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (key_at(mid) < key) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    if (lo < end && key_at(lo).starts_with(key)) return lo;
    return std::nullopt;
  };

  std::vector<std::string> warnings;
  count = 0;
  for (std::size_t i = 0; i < count_of_groups; ++i) {
    const Entry& e = entries[order[heads[i]]];
    const std::u16string_view h = sink.Key(e);
    const std::u16string key = LongestTypeableKey(h);
    if (key == h) continue;
    std::string why;
    if (key.empty()) {
      why = "no typed key reaches it";
    } else if (const auto found = first_match(key); !found || *found != i) {
      why = found ? "the key \"" + Utf16ToUtf8(key) + "\" finds \"" + Utf16ToUtf8(key_at(*found)) +
                        "\" first"
                  : "the key \"" + Utf16ToUtf8(key) + "\" finds nothing in its letter range";
    } else {
      continue;
    }
    // Each unreachable headword is counted, but only the first 10 are described: 23 of them give
    // 10 lines and a last one saying 13 more.
    if (++count <= kWarningsShown) {
      warnings.push_back(Describe(source, e.place) + ": typing cannot reach \"" + Utf16ToUtf8(h) +
                         "\": " + why);
    }
  }
  if (count > kWarningsShown) {
    warnings.push_back("... and " + std::to_string(count - kWarningsShown) +
                       " more headwords typing cannot reach");
  }
  return warnings;
}

// Callers must not pass kOwn, which ends in the throw; FormatFromName returns it for a name it
// does not recognise.
void ReadSource(SourceFormat format, const fs::path& source, EntrySink& sink, ImportStats& stats) {
  switch (format) {
    case SourceFormat::kDsl:
      ReadDslFile(source, sink, stats);
      return;
    case SourceFormat::kStarDict:
      ReadStarDictFile(source, sink, stats);
      return;
    case SourceFormat::kDictd:
      ReadDictdFile(source, sink, stats);
      return;
    case SourceFormat::kOwn:
      break;
  }
  throw std::logic_error("ImportDictionary: the own format is compiled, not imported");
}

}  // namespace

// Goes by the name's ending alone, without regard to ASCII case: "A.DSL.DZ" counts as DSL, while
// "a.dict.dz" gives the own format like other unlisted endings.
SourceFormat FormatFromName(const fs::path& source) {
  const std::string name = Lower(source.filename().string());
  if (EndsWith(name, ".dsl") || EndsWith(name, ".dsl.dz")) return SourceFormat::kDsl;
  if (EndsWith(name, ".ifo")) return SourceFormat::kStarDict;
  if (EndsWith(name, ".index")) return SourceFormat::kDictd;
  return SourceFormat::kOwn;
}

// Drops the combining acute accent U+0301, turns runs of code units up to U+0020 into a single
// space and cuts them off at both ends before normalising: "  a  b " reaches NormaliseHeadword as
// "a b".
std::u16string IndexKey(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  bool space = false;
  for (char16_t c : text) {
    if (c == u'\u0301') continue;
    if (c <= u' ') {
      // A space is only remembered here and added before the next character, so none is left at
      // the end; with out still empty there is nothing to separate.
      space = !out.empty();
      continue;
    }
    if (space) out += u' ';
    space = false;
    out += c;
  }
  return NormaliseHeadword(out);
}

// Compares by range entry first and by code units within it, as the sort in ImportDictionary does
// for keys. Empty text counts as range 0 without a call to RangeEntry.
bool IndexOrderLess(std::u16string_view a, std::u16string_view b) {
  const int ra = a.empty() ? 0 : RangeEntry(a);
  const int rb = b.empty() ? 0 : RangeEntry(b);
  if (ra != rb) return ra < rb;
  return a < b;
}

ImportResult ImportDictionary(SourceFormat format, const fs::path& source, const fs::path& dic_dir,
                              const ImportOptions& options, const ProgressFn& progress) {
  ImportResult result;
  ImportStats& stats = result.stats;
  SpoolingSink sink(stats, progress);
  ReadSource(format, source, sink, stats);
  const std::string source_name = DisplayPath(source);
  const std::vector<Entry>& entries = sink.Entries();
  if (entries.empty()) throw FileError(source_name, "no headword to import");

  // Index order; equal keys keep their source order and become one article.
  std::vector<std::uint32_t> order(entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  // Equal keys have equal ranges, so they end up adjacent. The final comparison by arrival leaves
  // no two entries equal, which fixes the result although std::sort is not stable.
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const Entry& x = entries[a];
    const Entry& y = entries[b];
    if (x.range != y.range) return x.range < y.range;
    if (const auto c = sink.Key(x).compare(sink.Key(y)); c != 0) return c < 0;
    if (x.place.kind != y.place.kind) return x.place.kind < y.place.kind;
    if (x.place.number != y.place.number) return x.place.number < y.place.number;
    return a < b;
  });
  std::vector<std::uint32_t> heads;  // positions in order where a group begins, and the end
  // Keys A, A, B give heads 0 and 2, then the end 3: two groups, one entry merged.
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i == 0 || sink.Key(entries[order[i]]) != sink.Key(entries[order[i - 1]])) {
      heads.push_back(static_cast<std::uint32_t>(i));
    }
  }
  const std::size_t group_count = heads.size();
  heads.push_back(static_cast<std::uint32_t>(order.size()));
  stats.headwords_written = group_count;
  stats.merged = entries.size() - group_count;

  ArticleComposer composer(sink, order);
  auto ignore_text = [](std::u16string_view) {};
  auto ignore_body = [](const Entry&) {};

  // The index lines, encoded before anything is written: an article file past the offsets'
  // reach, or a headword the ANSI code page lacks, refuses the whole import.
  std::string ogl;
  switch (options.encoding) {
    case IndexEncoding::kUtf16:
      ogl = "\xFF\xFE";
      break;
    case IndexEncoding::kUtf8:
      ogl = "\xEF\xBB\xBF";
      break;
    case IndexEncoding::kAnsi:
      break;
  }
  // end is the byte offset at which an article's text stops and its closing U+0000 stands. It
  // begins at 2 for the byte order mark; a first article of 100 code units puts 202 in the index,
  // and after 2 bytes for the zero a second one of 50 puts 304.
  std::int64_t end = 2;
  for (std::size_t g = 0; g < group_count; ++g) {
    end += 2 * static_cast<std::int64_t>(
                   composer.Compose(heads[g], heads[g + 1], ignore_text, ignore_body));
    if (end + 2 > options.max_article_file_bytes) {
      throw FileError(source_name,
                      "the article file would grow beyond " +
                          std::to_string(options.max_article_file_bytes) +
                          " bytes, past what the index's signed 32-bit offsets address");
    }
    const Entry& e = entries[order[heads[g]]];
    std::u16string line(sink.Key(e));
    line += kNameValueSeparator;
    for (char c : std::to_string(end)) line += static_cast<char16_t>(c);
    line += u"\r\n";
    switch (options.encoding) {
      case IndexEncoding::kUtf16:
        AppendUtf16Le(ogl, line);
        break;
      case IndexEncoding::kUtf8:
        ogl += Utf16ToUtf8(line);
        break;
      case IndexEncoding::kAnsi: {
        bool lossy = false;
        ogl += EncodeAnsi(line, &lossy);
        if (lossy) {
          throw ECompileError(Describe(source_name, e.place) + ": the headword \"" +
                              Utf16ToUtf8(sink.Key(e)) +
                              "\" has characters the ANSI code page (Windows-1251) lacks; use "
                              "--encoding utf16 or utf8");
        }
        break;
      }
    }
    end += 2;
  }

  std::optional<std::string> dvc;
  // Holds the group numbers of the first and last headword for each range, -1 and -1 where there
  // is none: with groups 0 to 4 in range 0 and group 5 in range 2, the table begins 0 4, -1 -1, 5
  // 5. Without the option dvc stays disengaged, and SetRanges receives it so.
  if (options.ranges) {
    std::array<LetterRange, kLetterRangeCount> table;
    table.fill(LetterRange{-1, -1});
    for (std::size_t g = 0; g < group_count; ++g) {
      LetterRange& r = table[entries[order[heads[g]]].range];
      if (r.first == -1) r.first = static_cast<std::int32_t>(g);
      r.last = static_cast<std::int32_t>(g);
    }
    dvc.emplace();
    for (const LetterRange& r : table) {
      AppendInt32Le(*dvc, r.first);
      AppendInt32Le(*dvc, r.last);
    }
  }

  result.warnings = UnreachableWarnings(sink, order, heads, source_name, stats.unreachable);

  // Created only after the checks above have passed, so an import they refuse never gets as far as
  // the output.
  DataSetWriter writer(dic_dir, options.read_only);
  std::ostream& out = writer.Articles();
  out.write("\xFF\xFE", 2);
  std::string bytes;
  auto write_text = [&](std::u16string_view text) {
    bytes.clear();
    AppendUtf16Le(bytes, text);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  auto write_body = [&](const Entry& e) {
    const Body& body = sink.BodyOf(e);
    const std::string& stored = sink.SpoolFile().Read(body.offset, body.units);
    out.write(stored.data(), static_cast<std::streamsize>(stored.size()));
  };
  // Must repeat the measuring pass exactly: same groups, same composer, now with callbacks that
  // write. The mark above and the two zero bytes below are the ones counted in end; an extra byte
  // anywhere would shift the offsets after it.
  for (std::size_t g = 0; g < group_count; ++g) {
    composer.Compose(heads[g], heads[g + 1], write_text, write_body);
    out.write("\0\0", 2);
    if (progress && g % 1024 == 0) progress("writing", g, group_count);
  }
  writer.SetIndex(std::move(ogl));
  writer.SetRanges(std::move(dvc));
  // Comes last, once articles, index and ranges have been handed over; an exception before this
  // point skips it.
  writer.Commit();
  return result;
}

// The counts of entries read, written, merged and skipped appear even when 0, the other parts only
// when there is something to tell. Reasons, tags and fields come out sorted, since they are map
// keys.
std::string SummaryLine(const std::string& source, const ImportStats& stats) {
  std::string line = source + ": " + stats.format;
  if (!stats.title.empty()) line += " \"" + stats.title + "\"";
  if (!stats.languages.empty()) {
    const auto language = [&](const char* which) {
      const auto it = stats.languages.find(which);
      return it == stats.languages.end() || it->second.empty() ? std::string("?") : it->second;
    };
    line += " (" + language("index") + " \u2192 " + language("contents") + ")";
  }
  line += ": " + std::to_string(stats.entries_read) + " entries read, " +
          std::to_string(stats.headwords_written) + " headwords written, " +
          std::to_string(stats.merged) + " merged into the article of an equal headword";
  std::uint64_t skipped = 0;
  for (const auto& [reason, count] : stats.skipped) skipped += count;
  line += ", " + std::to_string(skipped) + " skipped";
  if (skipped > 0) {
    line += " (";
    bool first = true;
    for (const auto& [reason, count] : stats.skipped) {
      if (!first) line += ", ";
      first = false;
      line += std::to_string(count) + " " + reason;
    }
    line += ")";
  }
  if (!stats.dropped_tags.empty()) {
    line += "; tags dropped:";
    bool first = true;
    for (const auto& [tag, count] : stats.dropped_tags) {
      line += (first ? " " : ", ") + tag + " " + std::to_string(count);
      first = false;
    }
  }
  if (!stats.dropped_fields.empty()) {
    line += "; fields dropped:";
    bool first = true;
    for (const auto& [field, count] : stats.dropped_fields) {
      line += (first ? " " : ", ") + field + " " + std::to_string(count);
      first = false;
    }
  }
  if (stats.media_dropped > 0) {
    line += "; media references dropped: " + std::to_string(stats.media_dropped);
  }
  if (stats.unreachable > 0) {
    line += "; " + std::to_string(stats.unreachable) + " headwords typing cannot reach";
  }
  return line;
}

}  // namespace lexmira
