// Simple case mappings of the BMP, sorted by source code unit (generated table).
#pragma once

#include <cstddef>

namespace lexmira::detail {

struct CasePair {
  char16_t from;
  char16_t to;
};

extern const CasePair kUpperPairs[];
extern const CasePair kLowerPairs[];
extern const std::size_t kUpperPairCount;
extern const std::size_t kLowerPairCount;

}  // namespace lexmira::detail
