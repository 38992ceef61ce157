/*
 * Builds a reproducible synthetic dictionary and serves it to the benchmarks either in memory or
 * as data files in a temporary folder. Both the index text and the .uvs bytes derive their
 * articles from BenchArticle, and the offsets in the index fit the article file only while the two
 * agree. RangesOf works on the parsed index, so the index text has to be loaded first. The shared
 * objects are built on first use and kept for the process.
 */
#include "bench/bench_dictionary.h"

#include <algorithm>
#include <fstream>
#include <set>

#include "lookup/search_key.h"

namespace lexmira::bench {

namespace {

// A fixed generator: every run gets the same dictionary.
class Lcg {
 public:
  std::uint32_t Next() {
    // The low bits of a generator modulo 2^64 repeat with short periods, so only the top 31 bits
    // are returned.
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  std::uint32_t Below(std::uint32_t n) { return Next() % n; }

 private:
  std::uint64_t state_ = 0x5EED'1E55'0F'5EEDULL;
};

// Relative frequencies of first letters А..Я (Ъ, Ы, Ь none); П is the largest range.
constexpr int kFirstLetterWeight[32] = {6, 6, 5, 4, 5, 2, 1, 5, 5, 1, 8, 3, 5, 6, 6, 14,
                                        8, 9, 5, 3, 3, 2, 2, 2, 2, 1, 0, 0, 0, 1, 1, 1};

void AppendLe16(std::string& bytes, char16_t c) {
  bytes += static_cast<char>(c & 0xFF);
  bytes += static_cast<char>(c >> 8);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  // Binary mode keeps 0x0A bytes as they are; text mode on Windows would add 0x0D and shift the
  // offsets held in the index.
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

std::vector<std::u16string> GenerateHeadwords(std::int32_t count) {
  int total_weight = 0;
  for (int w : kFirstLetterWeight) total_weight += w;
  Lcg rng;
  std::set<std::u16string> words;
  // The set drops repeated words and sorts by code unit, so the loop counts distinct words, not
  // draws.
  while (static_cast<std::int32_t>(words.size()) < count) {
    std::u16string word;
    // The weights add up to 122. A pick of 13 passes А (6) and Б (6) and stops at В with 1 left; a
    // zero weight is passed over, since pick is at least 0.
    int pick = static_cast<int>(rng.Below(static_cast<std::uint32_t>(total_weight)));
    int letter = 0;
    while (pick >= kFirstLetterWeight[letter]) pick -= kFirstLetterWeight[letter++];
    word += static_cast<char16_t>(u'\u0410' + letter);
    const int length = 3 + static_cast<int>(rng.Below(10));
    for (int k = 1; k < length; ++k) word += static_cast<char16_t>(u'\u0410' + rng.Below(32));
    words.insert(std::move(word));
  }
  return {words.begin(), words.end()};
}

bool IsLongArticle(std::int32_t i) { return i > 0 && i % kLongArticleEvery == 0; }

std::u16string BenchArticle(const std::u16string& headword, std::int32_t i) {
  std::u16string article = headword + u", <i>сущ.</i> Толкование слова для замеров.";
  if (IsLongArticle(i)) {
    const std::u16string filler = u" <p>Пример употребления, длинная статья.</p>";
    while (article.size() < kLongArticleUnits) article += filler;
  }
  return article;
}

std::u16string IndexText(const std::vector<std::u16string>& headwords) {
  std::u16string text;
  std::int64_t end = 0;  // V[k], the offset of article k's U+0000
  for (std::size_t i = 0; i < headwords.size(); ++i) {
    // The 2 covers the byte order mark for article 0 and the previous article's U+0000 for later
    // ones. Articles of 50 and 45 code units give 2 + 100 = 102, then 102 + 2 + 90 = 194.
    end += 2 + 2 * static_cast<std::int64_t>(
                       BenchArticle(headwords[i], static_cast<std::int32_t>(i)).size());
    text += headwords[i];
    text += kNameValueSeparator;
    for (char c : std::to_string(end)) text += static_cast<char16_t>(c);
    text += u'\n';
  }
  return text;
}

LetterRanges RangesOf(const DicIndex& index) {
  LetterRanges ranges;
  for (int e = 0; e < kLetterRangeCount; ++e) ranges[e] = {-1, -1};
  for (std::int32_t i = 0; i < index.Count(); ++i) {
    // The first hit sets first and later hits move last, so a range is exact only if its headwords
    // are adjacent in the index. An entry without headwords stays at -1, -1.
    LetterRange& r = ranges[RangeEntry(index.Headword(i))];
    if (r.first < 0) r.first = i;
    r.last = i;
  }
  return ranges;
}

void WriteBenchDictionary(const std::filesystem::path& root, const std::string& name,
                          const std::vector<std::u16string>& headwords, bool with_ranges) {
  const std::filesystem::path dir = root / name;
  std::filesystem::create_directories(dir);
  std::string uvs = "\xFF\xFE";
  for (std::size_t i = 0; i < headwords.size(); ++i) {
    for (char16_t c : BenchArticle(headwords[i], static_cast<std::int32_t>(i))) AppendLe16(uvs, c);
    AppendLe16(uvs, 0);
  }
  WriteFile(dir / (name + ".uvs"), uvs);

  const std::u16string index_text = IndexText(headwords);
  std::string ogl = "\xFF\xFE";
  for (char16_t c : index_text) AppendLe16(ogl, c);
  WriteFile(dir / (name + ".ogl"), ogl);

  if (with_ranges) {
    DicIndex index;
    index.LoadText(index_text);
    const LetterRanges ranges = RangesOf(index);
    std::string dvc;
    for (int e = 0; e < kLetterRangeCount; ++e) {
      // First, then last, 4 bytes each with the low byte first: 300 becomes 2C 01 00 00 and -1
      // becomes FF FF FF FF.
      for (std::int32_t v : {ranges[e].first, ranges[e].last}) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int k = 0; k < 4; ++k) dvc += static_cast<char>((u >> (8 * k)) & 0xFF);
      }
    }
    WriteFile(dir / (name + ".dvc"), dvc);
  }
}

}  // namespace lexmira::bench

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/unicode.h"
#include "store/dictionary.h"

namespace lexmira::bench {

const BenchIndex& SharedIndex() {
  static const BenchIndex* shared = [] {
    // Never deleted, so references to it stay valid even while static objects are destroyed at
    // exit.
    auto* b = new BenchIndex;
    b->headwords = GenerateHeadwords(kBenchWords);
    b->index.LoadText(IndexText(b->headwords));
    b->ranges = RangesOf(b->index);
    return b;
  }();
  return *shared;
}

const std::filesystem::path& SharedWorkDir() {
  static TempFolder folder;
  static const bool written = [] {
    const std::vector<std::u16string>& words = SharedIndex().headwords;
    WriteBenchDictionary(folder.Path(), "full", words, false);
    WriteBenchDictionary(folder.Path(), "window", words, true);
    std::filesystem::current_path(folder.Path());
    return true;
  }();
  (void)written;
  return folder.Path();
}

void OpenAsViewer(Dictionary& dictionary) {
  // Has to run before FindDataFiles: it writes the files and makes their folder the working
  // directory, against which a bare name such as "full" is resolved.
  SharedWorkDir();
  if (!dictionary.FindDataFiles()) throw Exception(std::string(kDataMissing));
  dictionary.LoadData();
}

std::vector<std::u16string> Keystrokes(const std::u16string& headword) {
  std::vector<std::u16string> texts;
  // ПАР gives п, па, пар; an empty headword gives no texts.
  for (std::size_t n = 1; n <= headword.size(); ++n) {
    texts.push_back(LowerCase(headword.substr(0, n)));
  }
  return texts;
}

const std::u16string& MiddleOfLargestRange() {
  static const std::u16string word = [] {
    const BenchIndex& b = SharedIndex();
    const LetterRange r = b.ranges[LetterEntry(u'П')];
    // Needs a range that is not empty, since -1, -1 would give position -1. A range of 100 .. 109
    // gives 104.
    return b.headwords[static_cast<std::size_t>(r.first + (r.last - r.first) / 2)];
  }();
  return word;
}

}  // namespace lexmira::bench
