// The data files' byte layouts: the article file's UTF-16LE text and the range table's
// little-endian 32-bit numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lexmira {

inline void AppendUtf16Le(std::string& out, std::u16string_view text) {
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
}

inline void AppendInt32Le(std::string& out, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int k = 0; k < 4; ++k) out += static_cast<char>((u >> (8 * k)) & 0xFF);
}

}  // namespace lexmira
