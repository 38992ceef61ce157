// Writes the generated benchmark dictionary as a viewer's data folder.
//   lexmira-bench-dictionary [--count N] [--no-ranges] ROOT NAME
// ROOT/NAME/NAME.ogl, .uvs and (unless --no-ranges) .dvc: N headwords (default 200,000), the same
// on every run, each article its headword and a short text, every 10,000th a long one.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "bench/bench_dictionary.h"

int main(int argc, char** argv) {
  std::int32_t count = lexmira::bench::kBenchWords;
  bool ranges = true;
  std::string root, name;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--count" && i + 1 < argc) {
      count = static_cast<std::int32_t>(std::atol(argv[++i]));
    } else if (arg == "--no-ranges") {
      ranges = false;
    } else if (root.empty()) {
      root = arg;
    } else if (name.empty()) {
      name = arg;
    } else {
      root.clear();
      break;
    }
  }
  if (root.empty() || name.empty() || count < 1) {
    std::fprintf(stderr, "usage: lexmira-bench-dictionary [--count N] [--no-ranges] ROOT NAME\n");
    return 2;
  }
  try {
    lexmira::bench::WriteBenchDictionary(root, name, lexmira::bench::GenerateHeadwords(count),
                                         ranges);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lexmira-bench-dictionary: %s\n", e.what());
    return 1;
  }
  return 0;
}
