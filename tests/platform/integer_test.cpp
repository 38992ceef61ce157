/*
 * Pins down which texts StrToInt accepts as a 32-bit decimal number and that it throws
 * EConvertError, quoting the text, for the others. Spaces may lead but not follow, and one sign
 * may stand directly before the digits.
 */
#include "platform/integer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/errors.h"
#include "platform/unicode.h"
#include "support/error_matchers.h"

namespace lexmira {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

TEST(IntegerTest, ValidValues) {
  // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit an int before
  // the minus applies. Leading zeros do not count towards overflow.
  const std::pair<std::u16string, std::int32_t> rows[] = {
      {u"0", 0},
      {u"1234", 1234},
      {u"  42", 42},
      {u"+7", 7},
      {u"-7", -7},
      {u"   -15", -15},
      {u" +200300", 200300},
      {u"007", 7},
      {u"-0", 0},
      {u"2147483647", 2147483647},
      {u"+2147483647", 2147483647},
      {u"-2147483648", -2147483647 - 1},
      {u"000000000002147483647", 2147483647},
  };
  for (const auto& [text, value] : rows) {
    EXPECT_EQ(StrToInt(text), value) << Utf16ToUtf8(text);
  }
}

TEST(IntegerTest, InvalidValuesRaiseTheConversionErrorWithTheText) {
  // Digits of other scripts, such as the fullwidth １, are refused; so is a leading tab.
  const std::u16string rows[] = {
      u"",           u" ",           u"+",
      u"-",          u"42 ",         u" 42 ",
      u"2147483648", u"-2147483649", u"99999999999999999999",
      u"0x10",       u"$10",         u"1e3",
      u"12a",        u"1 2",         u"+-1",
      u"--1",        u"- 1",         u"\t1",
      u"1\r",        u"1,000",       u"1.0",
      u"１",         u"٣",           u"‰12",
      u"12‰34",      u"абв",
  };
  for (const auto& text : rows) {
    EXPECT_THAT([&] { StrToInt(text); },
                ThrowsMessage<EConvertError>(
                    StrEq("'" + Utf16ToUtf8(text) + "' is not a valid integer value")));
  }
}

}  // namespace
}  // namespace lexmira
