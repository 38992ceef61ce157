// A generated dictionary for the benchmarks: distinct upper-case Cyrillic headwords in index
// order, first letters spread roughly as in a Russian dictionary.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "store/dic_index.h"
#include "store/letter_ranges.h"
#include "support/temp_folder.h"

namespace lexmira::bench {

inline constexpr std::int32_t kBenchWords = 200'000;
// Articles of this many code units are "long": 200,000 bytes, well past 64 KiB.
inline constexpr std::size_t kLongArticleUnits = 100'000;
// Every this many positions the article is long.
inline constexpr std::int32_t kLongArticleEvery = 10'000;

std::vector<std::u16string> GenerateHeadwords(std::int32_t count);

// The .ogl text of the headwords (without a mark), values as for BenchArticle's articles.
std::u16string IndexText(const std::vector<std::u16string>& headwords);

// The article of position i: the headword and a short text, or a long one at every
// kLongArticleEvery-th position (1 .. count - 1).
std::u16string BenchArticle(const std::u16string& headword, std::int32_t i);
bool IsLongArticle(std::int32_t i);

// The ranges a compiler would write for an index in letter order.
LetterRanges RangesOf(const DicIndex& index);

// Writes root/name/name.ogl (UTF-16LE with its mark), .uvs and, with ranges, .dvc.
void WriteBenchDictionary(const std::filesystem::path& root, const std::string& name,
                          const std::vector<std::u16string>& headwords, bool with_ranges);

// A fresh temporary folder, removed with everything in it when the object goes.
using TempFolder = test_files::TempFolder;

}  // namespace lexmira::bench

namespace lexmira {
class Dictionary;
}

namespace lexmira::bench {

// The generated index in memory, its ranges and its headwords, built once per process.
struct BenchIndex {
  std::vector<std::u16string> headwords;
  DicIndex index;
  LetterRanges ranges;
};
const BenchIndex& SharedIndex();

// The working directory of the process becomes a temporary folder holding "full" (no range
// table) and "window" (with one), written once; both are removed at exit.
const std::filesystem::path& SharedWorkDir();

// A dictionary of SharedWorkDir opened as the viewer opens it at start-up.
void OpenAsViewer(Dictionary& dictionary);

// The entry texts typed one keystroke at a time to reach a headword: its prefixes, lower-cased
// as the entry box holds them.
std::vector<std::u16string> Keystrokes(const std::u16string& headword);

// A headword in the middle of the largest letter range (П).
const std::u16string& MiddleOfLargestRange();

}  // namespace lexmira::bench
