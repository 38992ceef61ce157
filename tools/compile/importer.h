// Importing a DSL, StarDict or dictd dictionary: the reader's headwords normalised as the
// viewer's lookup needs them, sorted, merged, and written as the viewer's data set.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/compile/compiler.h"
#include "tools/compile/import_types.h"

namespace lexmira {

enum class SourceFormat { kOwn, kDsl, kStarDict, kDictd };

// .dsl and .dsl.dz: DSL; .ifo: StarDict; .index: dictd; anything else: the own format.
SourceFormat FormatFromName(const std::filesystem::path& source);

// The index's form of a headword: stress marks (U+0301) dropped, runs of spaces and control
// characters made one space and trimmed, then upper case and Ё as Е as the search key has it.
std::u16string IndexKey(std::u16string_view text);

// Order of the index: by letter-range entry (0, then A-Z, then А-Я), then code unit by code
// unit. Each range letter's headwords are then one stretch, as the range table requires, and
// within it every headword precedes the others it is a prefix of, so the lookup's first match
// for a typed headword is that headword.
bool IndexOrderLess(std::u16string_view a, std::u16string_view b);

struct ImportOptions {
  IndexEncoding encoding = IndexEncoding::kUtf16;
  bool ranges = true;
  bool read_only = false;
  std::int64_t max_article_file_bytes = kMaxArticleFileBytes;
};

// Called now and then with a phase ("reading", "writing"), the work done and its total.
using ProgressFn =
    std::function<void(std::string_view phase, std::uint64_t done, std::uint64_t total)>;

struct ImportResult {
  ImportStats stats;
  std::vector<std::string> warnings;  // headwords typing cannot reach, the first few
};

// Reads SOURCE with its format's reader and writes DICDIR's data set. Throws ECompileError
// (naming the file and the place), EFOpenError or EFCreateError; DICDIR is then untouched.
ImportResult ImportDictionary(SourceFormat format, const std::filesystem::path& source,
                              const std::filesystem::path& dic_dir, const ImportOptions& options,
                              const ProgressFn& progress = {});

// One line: what was read, written, merged and skipped, and what the conversion dropped.
std::string SummaryLine(const std::string& source, const ImportStats& stats);

}  // namespace lexmira
