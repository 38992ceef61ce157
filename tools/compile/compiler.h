// The dictionary compiler: a source becomes the viewer's .ogl/.uvs/.dvc set, built in memory
// so that a refused source writes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/compile/source.h"

namespace lexmira {

enum class IndexEncoding { kUtf16, kUtf8, kAnsi };
enum class RangeMode { kNone, kRanges, kGroupRanges };

// Offsets in the index are signed 32-bit.
inline constexpr std::int64_t kMaxArticleFileBytes = 2147483646;

struct CompileOptions {
  IndexEncoding encoding = IndexEncoding::kUtf16;
  RangeMode ranges = RangeMode::kNone;
  std::int64_t max_article_file_bytes = kMaxArticleFileBytes;
};

// A finding that does not stop the compilation.
struct Warning {
  int line = 0;
  std::string text;  // UTF-8
};

struct CompiledDictionary {
  std::string ogl;
  std::string uvs;
  std::optional<std::string> dvc;    // with ranges only: 472 bytes
  std::vector<SourceEntry> entries;  // normalised, in index order
  std::vector<Warning> warnings;     // in source line order
};

// Upper case, then Ё as Е: the form the viewer's search key takes.
std::u16string NormaliseHeadword(std::u16string_view headword);

// Throws ECompileError for a source the viewer could not use.
CompiledDictionary Compile(std::string_view source_bytes, const std::string& source_name,
                           const CompileOptions& options);

}  // namespace lexmira
