/*
 * Parses a signed decimal in one pass, gathering the digits in 64 bits and applying the sign last.
 */
#include "platform/integer.h"

#include "platform/errors.h"

namespace lexmira {

std::int32_t StrToInt(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  if (i == text.size()) throw InvalidIntegerError(text);
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c < u'0' || c > u'9') throw InvalidIntegerError(text);
    value = value * 10 + (c - u'0');
    // Tested after each digit, so value never exceeds 21474836489, however long the text, and
    // cannot overflow.
    if (value > limit) throw InvalidIntegerError(text);
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace lexmira
