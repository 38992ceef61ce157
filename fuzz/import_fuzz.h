// What the importers' fuzz targets check of a reader's answer: it reads or refuses with a
// message naming its file (a U+0000 a body may hold is the importer's to drop, not the reader's).
#pragma once

#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tools/compile/source.h"

namespace lexmira::fuzz {

// Splits the input at each of the first `parts - 1` occurrences of a separator line, so that
// one input can hold several files (the separator is rare in real data and easy to mutate in).
inline std::vector<std::string_view> Parts(std::string_view input, std::size_t parts) {
  static constexpr std::string_view kSeparator = "\n--8<--\n";
  std::vector<std::string_view> out;
  while (out.size() + 1 < parts) {
    const std::size_t at = input.find(kSeparator);
    if (at == std::string_view::npos) break;
    out.push_back(input.substr(0, at));
    input.remove_prefix(at + kSeparator.size());
  }
  out.push_back(input);
  while (out.size() < parts) out.emplace_back();
  return out;
}

template <typename Read>
void CheckImport(Read&& read, const char* file_name) {
  try {
    read();
  } catch (const ECompileError& e) {
    Require(e.Message().find(file_name) != std::string::npos, "a refusal names its file");
  }
}

}  // namespace lexmira::fuzz
