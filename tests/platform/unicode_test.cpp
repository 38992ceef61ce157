#include "platform/unicode.h"

#include <gtest/gtest.h>

namespace lexmira {
namespace {

TEST(UnicodeTest, UpperCaseMapsCyrillicLatinAndAccentsOneUnitAtATime) {
  EXPECT_EQ(UpperCase(u"ёлка àéö abc"), u"ЁЛКА ÀÉÖ ABC");
  EXPECT_EQ(UpperCase(u"ß"), u"ß");  // no one-to-one capital
}

TEST(UnicodeTest, TrimRemovesControlsAndSpacesAtBothEnds) {
  EXPECT_EQ(Trim(u"\t ёлка \r\n"), u"ёлка");
  EXPECT_EQ(Trim(u" \x01 "), u"");
}

TEST(UnicodeTest, AnsiRoundTripsWindows1251) {
  std::u16string text = u"Ёлка‰ 123";
  bool lossy = true;
  std::string bytes = EncodeAnsi(text, &lossy);
  EXPECT_FALSE(lossy);
  EXPECT_EQ(bytes, "\xA8\xEB\xEA\xE0\x89 123");
  EXPECT_EQ(DecodeAnsi(bytes), text);
}

}  // namespace
}  // namespace lexmira
