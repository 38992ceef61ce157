// Integer conversion with the platform's rule: leading spaces, one sign, decimal digits to the
// end, signed 32-bit range; anything else throws EConvertError.
#pragma once

#include <cstdint>
#include <string_view>

namespace lexmira {

std::int32_t StrToInt(std::u16string_view text);

}  // namespace lexmira
