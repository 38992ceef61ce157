// Writes a generated edition data folder for the soak and the robustness tests:
//
//   lexmira-make-dictionary [--words N] [--ranges] [--long-headword UNITS] DICDIR
//
// DICDIR/NAME.ogl (UTF-16LE with its mark), NAME.uvs and, with --ranges, NAME.dvc, NAME being
// DICDIR's last component. The N headwords are the benchmarks' (distinct, in letter order, the
// same on every run). --long-headword puts a headword of UNITS code units ("АААА...") with a
// short article at position 0.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_dictionary.h"
#include "store/dic_index.h"
#include "store/dictionary.h"

namespace {

using lexmira::LetterRanges;

// Low byte first: U+0410 becomes 10 04.
void AppendLe16(std::string& bytes, char16_t c) {
  bytes += static_cast<char>(c & 0xFF);
  bytes += static_cast<char>(c >> 8);
}

void AppendLe16(std::string& bytes, std::u16string_view text) {
  for (char16_t c : text) AppendLe16(bytes, c);
}

// Replaces the whole file. The flush comes before the check because the stream's destructor would
// drop a late write error without a word; a failed open leaves the stream in a failed state too,
// so one test covers both.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// Accepts a whole decimal number from 0 up. Empty text, "-1", "+5" and "12x" are refused, but
// "12x" has already stored 12 in value, so callers must give up on false.
bool ParseCount(std::string_view text, std::int64_t& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

// Exit code 2 stands for a wrong command line; failures while writing end with 1.
int Usage() {
  std::fputs(
      "usage: lexmira-make-dictionary [--words N] [--ranges] [--long-headword UNITS] DICDIR\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::int64_t words = lexmira::bench::kBenchWords;
  std::int64_t long_headword = 0;
  bool ranges = false;
  std::filesystem::path dir;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--ranges") {
      ranges = true;
    } else if ((arg == "--words" || arg == "--long-headword") && i + 1 < argc) {
      // Takes the next argument as the value. An option that comes last has none, misses this
      // branch and ends in the usage text.
      if (!ParseCount(argv[++i], arg == "--words" ? words : long_headword)) return Usage();
    } else if (!arg.starts_with("--") && dir.empty()) {
      dir = arg;
    } else {
      return Usage();
    }
  }
  // Ten million words fit the 32-bit casts below, and 500,000,000 code units already take
  // 1,000,000,000 bytes in the .ogl file.
  if (dir.empty() || words > 10'000'000 || long_headword > 500'000'000) return Usage();
  const std::string name = lexmira::DataFolderName(dir);
  if (name.empty()) return Usage();

  try {
    std::vector<std::u16string> headwords =
        lexmira::bench::GenerateHeadwords(static_cast<std::int32_t>(words));
    std::vector<std::u16string> articles;
    articles.reserve(headwords.size() + 1);
    for (std::size_t i = 0; i < headwords.size(); ++i) {
      articles.push_back(lexmira::bench::BenchArticle(headwords[i], static_cast<std::int32_t>(i)));
    }
    if (long_headword > 0) {
      // Both lists get their new entry at the front, so headword i and article i stay a pair.
      headwords.insert(headwords.begin(),
                       std::u16string(static_cast<std::size_t>(long_headword), u'А'));
      articles.insert(articles.begin(), u"<i>заглавное слово необычной длины</i>");
    }

    std::string uvs = "\xFF\xFE";
    std::u16string index_text;
    for (std::size_t i = 0; i < headwords.size(); ++i) {
      AppendLe16(uvs, articles[i]);
      // With the 2-byte mark, a first article of three code units ends at 2 + 6 = 8, and 8 goes
      // into the index. The next article starts behind the terminator, at 10.
      const std::size_t end = uvs.size();  // the offset of the article's U+0000
      AppendLe16(uvs, u'\0');
      index_text += headwords[i];
      index_text += lexmira::kNameValueSeparator;
      // The digits are ASCII, so widening each char gives the right code unit.
      for (char c : std::to_string(end)) index_text += static_cast<char16_t>(c);
      index_text += u"\r\n";
    }
    std::filesystem::create_directories(dir);
    WriteFile(dir / (name + ".uvs"), uvs);
    std::string ogl = "\xFF\xFE";
    AppendLe16(ogl, index_text);
    WriteFile(dir / (name + ".ogl"), ogl);

    if (ranges) {
      lexmira::DicIndex index;
      // Loads the very text written to the .ogl file, so the ranges count positions with the long
      // headword included.
      index.LoadText(index_text);
      const LetterRanges table = lexmira::bench::RangesOf(index);
      std::string dvc;
      for (int e = 0; e < lexmira::kLetterRangeCount; ++e) {
        // Each range takes 8 bytes: first, then last, both 32 bits with the low byte first. The
        // unsigned copy keeps the shifts plain for negative values; -1 becomes four FF bytes.
        for (std::int32_t v : {table[e].first, table[e].last}) {
          const auto u = static_cast<std::uint32_t>(v);
          for (int k = 0; k < 4; ++k) dvc += static_cast<char>((u >> (8 * k)) & 0xFF);
        }
      }
      WriteFile(dir / (name + ".dvc"), dvc);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lexmira-make-dictionary: %s\n", e.what());
    return 1;
  }
  return 0;
}
