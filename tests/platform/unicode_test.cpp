#include "platform/unicode.h"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace lexmira {
namespace {

struct CaseRow {
  std::u16string lower;
  std::u16string upper;
};

TEST(UnicodeTest, UpperAndLowerCaseMapOneCodeUnitAtATime) {
  const CaseRow rows[] = {
      {u"ёлка", u"ЁЛКА"},   {u"à", u"À"},           {u"abc xyz", u"ABC XYZ"},
      {u"ґїєіў", u"ҐЇЄІЎ"}, {u"ωσ", u"ΩΣ"},         {u"þ", u"Þ"},
      {u"ǉ", u"Ǉ"},         {u"123 ‰-", u"123 ‰-"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(UpperCase(row.lower), row.upper);
    EXPECT_EQ(LowerCase(row.upper), row.lower);
  }
}

TEST(UnicodeTest, CaseMappingHasNoMultiUnitOrContextForms) {
  EXPECT_EQ(UpperCase(u"ß"), u"ß");                    // no one-to-one capital
  EXPECT_EQ(UpperCase(u"ς"), u"Σ");                    // final sigma
  EXPECT_EQ(UpperCase(u"ÿ"), u"Ÿ");                    // leaves Latin-1
  EXPECT_EQ(UpperCase(u"\U0001F600"), u"\U0001F600");  // surrogates untouched
  EXPECT_EQ(UpperCase(u""), u"");
}

struct SameTextRow {
  std::u16string a;
  std::u16string b;
  bool same;
};

TEST(UnicodeTest, SameTextIgnoresCaseOnly) {
  const SameTextRow rows[] = {
      {u"ёлка", u"ЁЛКА", true},   {u"Ёж", u"ёЖ", true},     {u"ДОМ", u"дом", true},
      {u"Paris", u"pARIS", true}, {u"À la", u"à LA", true}, {u"", u"", true},
      {u"ёлка", u"елка", false},  {u"дом", u"дым", false},  {u"дом", u"дома", false},
      {u"a", u"а", false},        {u"ab", u"ab ", false},   {u"1", u"!", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(SameText(row.a, row.b), row.same) << "case " << &row - rows;
    EXPECT_EQ(SameText(row.b, row.a), row.same) << "case " << &row - rows;
  }
}

// Windows compares by the user's locale (CompareStringW): a soft hyphen counts for nothing and
// a ligature or ß as its letters. Elsewhere the comparison is code unit by code unit.
TEST(UnicodeTest, SameTextFollowsTheLocaleOnWindows) {
#ifdef _WIN32
  constexpr bool kLocale = true;
#else
  constexpr bool kLocale = false;
#endif
  const SameTextRow rows[] = {
      {u"до\u00ADм", u"ДОМ", kLocale},
      {u"straße", u"STRASSE", kLocale},
      {u"æ", u"AE", kLocale},
      {u"ёж", u"ЕЖ", false},  // Ё is a letter of its own in both
      {u"ǆ", u"ǅ", true},     // both rules know the title case
  };
  for (const auto& row : rows) {
    EXPECT_EQ(SameText(row.a, row.b), row.same) << "case " << &row - rows;
    EXPECT_EQ(SameText(row.b, row.a), row.same) << "case " << &row - rows;
  }
}

TEST(UnicodeTest, TrimRemovesCodesUpToSpaceAtBothEnds) {
  const std::pair<std::u16string, std::u16string> rows[] = {
      {u"\t ёлка \r\n", u"ёлка"},
      {u" \x01 ", u""},
      {u"", u""},
      {u"  два слова  ", u"два слова"},
      {u"\u00A0а\u00A0", u"\u00A0а\u00A0"},  // no-break space is above U+0020
      {u"\x7F", u"\x7F"},
      {std::u16string(u"\0x\0", 3), u"x"},
  };
  for (const auto& [text, trimmed] : rows) EXPECT_EQ(Trim(text), trimmed);
}

TEST(UnicodeTest, Utf8DecodesValidTextAndRoundTrips) {
  const std::pair<std::string, std::u16string> rows[] = {
      {"", u""},
      {"abc", u"abc"},
      {"\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0", u"Ёлка"},
      {"\xE2\x80\xB0", u"‰"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xEF\xBF\xBF", u"\uFFFF"},
  };
  for (const auto& [bytes, text] : rows) {
    EXPECT_EQ(Utf8ToUtf16(bytes), text);
    EXPECT_EQ(Utf16ToUtf8(text), bytes);
  }
}

// Each ill-formed sequence turns into replacement characters and swallows none of the valid
// characters round it; an overlong '/' or an encoded surrogate never comes out as itself.
TEST(UnicodeTest, Utf8InvalidBytesBecomeReplacementCharacters) {
  const std::pair<std::string, std::u16string> rows[] = {
      {"a\x80"
       "b",
       u"a\uFFFDb"},
      {"a\xFF"
       "b",
       u"a\uFFFDb"},
      {"\xD0"
       "a",
       u"\uFFFDa"},
      {"\xE2\x82"
       "a",
       u"\uFFFDa"},
      {"x\xF0\x9F\x98", u"x\uFFFD"},
      {"\xD0", u"\uFFFD"},
  };
  for (const auto& [bytes, text] : rows) EXPECT_EQ(Utf8ToUtf16(bytes), text) << bytes;

  for (std::string bytes : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
    std::u16string text = Utf8ToUtf16(bytes + "z");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), u'z');
    text.pop_back();
    ASSERT_FALSE(text.empty());
    for (char16_t c : text) EXPECT_EQ(c, u'\uFFFD');
  }
}

TEST(UnicodeTest, Utf16LoneSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(Utf16ToUtf8(u"a\xD800"
                        u"b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(Utf16ToUtf8(u"\xDC00\xD800"), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(u"x\xD83D"), "x\xEF\xBF\xBD");
}

// The ANSI tests hold on Windows only with a Russian system locale (under Wine: LC_ALL=ru_RU.UTF-8,
// as scripts/wine-run.sh sets).
::testing::AssertionResult AnsiCodePageIs1251() {
#ifdef _WIN32
  if (GetACP() != 1251) {
    return ::testing::AssertionFailure() << "the ANSI code page is " << GetACP() << ", not 1251";
  }
#endif
  return ::testing::AssertionSuccess();
}

TEST(UnicodeTest, AnsiIsWindows1251) {
  ASSERT_TRUE(AnsiCodePageIs1251());
  const std::pair<unsigned char, char16_t> rows[] = {
      {0x41, u'A'}, {0x89, u'‰'}, {0xA8, u'Ё'}, {0xB8, u'ё'}, {0xC0, u'А'},    {0xDF, u'Я'},
      {0xE0, u'а'}, {0xFF, u'я'}, {0xB9, u'№'}, {0x88, u'€'}, {0x98, u'\x98'},  // left undefined by
                                                                                // the code page
  };
  for (const auto& [byte, c] : rows) {
    const std::string bytes(1, static_cast<char>(byte));
    EXPECT_EQ(DecodeAnsi(bytes), std::u16string(1, c)) << int{byte};
    EXPECT_EQ(DecodeWindows1251(bytes), std::u16string(1, c)) << int{byte};
    EXPECT_EQ(EncodeWindows1251(std::u16string(1, c)), bytes) << int{byte};
  }
}

// On Windows this holds the system's conversion against the table of our own.
TEST(UnicodeTest, AnsiRoundTripsEveryByte) {
  ASSERT_TRUE(AnsiCodePageIs1251());
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  bool lossy = true;
  EXPECT_EQ(EncodeAnsi(DecodeAnsi(bytes), &lossy), bytes);
  EXPECT_FALSE(lossy);
  EXPECT_EQ(DecodeAnsi(bytes), DecodeWindows1251(bytes));
  lossy = true;
  EXPECT_EQ(EncodeWindows1251(DecodeWindows1251(bytes), &lossy), bytes);
  EXPECT_FALSE(lossy);
}

// No look-alike for what the code page lacks: 'à' is no 'a'.
TEST(UnicodeTest, AnsiEncodesMissingCharactersAsQuestionMark) {
  ASSERT_TRUE(AnsiCodePageIs1251());
  for (auto encode : {&EncodeAnsi, &EncodeWindows1251}) {
    bool lossy = false;
    EXPECT_EQ(encode(u"дом\u4E00ω", &lossy), "\xE4\xEE\xEC??");
    EXPECT_TRUE(lossy);
    lossy = false;
    EXPECT_EQ(encode(u"à la Ç", &lossy), "? la ?");
    EXPECT_TRUE(lossy);
    lossy = true;
    EXPECT_EQ(encode(u"Ёлка‰ 123", &lossy), "\xA8\xEB\xEA\xE0\x89 123");
    EXPECT_FALSE(lossy);
  }
}

#ifdef _WIN32
// The tests run as on a Russian Windows: the system's code page is Windows-1251.
TEST(UnicodeTest, TheSystemCodePageIsWindows1251) {
  EXPECT_TRUE(AnsiCodePageIs1251());
  EXPECT_EQ(GetOEMCP(), 866u);
}
#endif

}  // namespace
}  // namespace lexmira
