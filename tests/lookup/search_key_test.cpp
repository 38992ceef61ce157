/*
 * Checks how typed text becomes a search key and how that key finds its first headword. SearchKey
 * trims and upper-cases the text and turns Ё into Е, RangeEntry picks the letter range the key
 * belongs to, and FindFirstMatch looks in that range, or in the whole index when it gets no
 * ranges, for the first headword that begins with the key. The later tests bend the ranges of a
 * small index to reach the edge cases.
 */
#include "lookup/search_key.h"

#include <gtest/gtest.h>

#include "platform/unicode.h"
#include "store/dic_index.h"
#include "store/letter_ranges.h"

namespace lexmira {
namespace {

struct KeyCase {
  std::u16string text;
  std::u16string key;
  // RangeEntry numbers A to Z from 1 to 26 and goes on with the Cyrillic capitals (Д 31, Е 32, К
  // 37, Я 58); 0 means no letter range.
  int entry;
};

class SearchKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SearchKeyTest, KeyAndRangeEntry) {
  const KeyCase& c = GetParam();
  std::u16string key = SearchKey(c.text);
  EXPECT_EQ(key, c.key) << Utf16ToUtf8(c.text);
  // An empty key never reaches RangeEntry, so the 0 in the blank rows is not compared.
  if (!key.empty()) {
    EXPECT_EQ(RangeEntry(key), c.entry) << Utf16ToUtf8(c.text);
  }
}

// One leading hyphen or apostrophe is passed over: "-ка" belongs to К (37), but "--к" gets 0.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamplesAndEdges, SearchKeyTest,
    ::testing::Values(KeyCase{u" ёлка ", u"ЕЛКА", 32}, KeyCase{u"-ка", u"-КА", 37},
                      KeyCase{u"-", u"-", 0}, KeyCase{u"à la", u"À LA", 1},
                      KeyCase{u"'z", u"'Z", 26}, KeyCase{u"'ä", u"'Ä", 0},
                      KeyCase{u"Дом", u"ДОМ", 31}, KeyCase{u"ДОМ", u"ДОМ", 31},
                      KeyCase{u"\t\r\nдом\x01", u"ДОМ", 31}, KeyCase{u"д о м", u"Д О М", 31},
                      KeyCase{u"   ", u"", 0}, KeyCase{u"", u"", 0}, KeyCase{u"ё", u"Е", 32},
                      KeyCase{u"Ёж", u"ЕЖ", 32}, KeyCase{u"42", u"42", 0}, KeyCase{u"ä", u"Ä", 0},
                      KeyCase{u"ґанок", u"ҐАНОК", 0},  // Cyrillic outside А to Я
                      KeyCase{u"\u2019a", u"\u2019A",
                              0},  // typographic apostrophe is no apostrophe
                      KeyCase{u"é", u"É", 5}, KeyCase{u"ö", u"Ö", 15}, KeyCase{u"-à", u"-À", 0},
                      KeyCase{u"'à", u"'À", 0},  // second character not folded
                      KeyCase{u"-я", u"-Я", 58}, KeyCase{u"a", u"A", 1}, KeyCase{u"я", u"Я", 58},
                      KeyCase{u"--к", u"--К", 0}));

TEST(SearchKeyHelpersTest, ReplaceYoLeavesLowerCaseYo) {
  EXPECT_EQ(ReplaceYo(u"ЁЁё"), u"ЕЕё");
  EXPECT_TRUE(IsCyrUpper(u"А"));
  EXPECT_TRUE(IsCyrUpper(u"Я"));
  EXPECT_FALSE(IsCyrUpper(u"Ё"));
  EXPECT_FALSE(IsCyrUpper(u"а"));
  EXPECT_FALSE(IsCyrUpper(u""));
  char16_t c = u'\u00C1';  // Á is not folded
  FoldAccent(c);
  EXPECT_EQ(c, u'\u00C1');
  EXPECT_FALSE(IsLatinUpper(u'\uFF21'));  // fullwidth A lies outside the 256 flags
}

class FirstMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    index_.LoadText(
        u"ДОМА\u20302\nДОМ\u20304\nдомик\u20306\nЕЛКА\u20308\n-КА\u203010\n"
        u"ЯРЫЙ\u203012\nÀ LA\u203014\nAB\u203016");
    for (int e = 0; e < kLetterRangeCount; ++e) ranges_[e] = {-1, -1};
    ranges_[LetterEntry(u'Д')] = {0, 2};
    ranges_[LetterEntry(u'Е')] = {3, 3};
    ranges_[LetterEntry(u'К')] = {4, 4};
    ranges_[LetterEntry(u'Я')] = {5, 900};  // reaches past the index
    ranges_[LetterEntry(u'A')] = {6, 7};
  }
  std::optional<std::int32_t> Find(std::u16string_view text, bool with_ranges = true) {
    return FindFirstMatch(index_, with_ranges ? &ranges_ : nullptr, text);
  }
  DicIndex index_;
  LetterRanges ranges_;
};

TEST_F(FirstMatchTest, FirstInIndexOrderWinsOverAnExactLaterHeadword) {
  EXPECT_EQ(Find(u"дом"), 0);
  EXPECT_EQ(Find(u"дом", false), 0);
}

TEST_F(FirstMatchTest, MatchesOnlyUpperCaseHeadwordsCodeUnitForCodeUnit) {
  EXPECT_EQ(Find(u"домик"), std::nullopt);  // stored in lower case: unreachable
  EXPECT_EQ(Find(u"ёлка"), 3);
  EXPECT_EQ(Find(u"-к"), 4);
  EXPECT_EQ(Find(u"à"), 6);
  EXPECT_EQ(Find(u"a"), 7);  // 'À' does not begin with 'A'
}

TEST_F(FirstMatchTest, NothingWhenKeyIsLongerBlankOrItsLetterHasNoRange) {
  EXPECT_EQ(Find(u"домарь"), std::nullopt);
  EXPECT_EQ(Find(u"  "), std::nullopt);
  // A start of -1 means no range whatever the end says, though 7 would take in ЕЛКА at 3.
  ranges_[LetterEntry(u'Е')] = {-1, 7};
  EXPECT_EQ(Find(u"елка"), std::nullopt);
  EXPECT_EQ(Find(u"елка", false), 3);  // the whole index has it
  // An end before the start makes the range empty.
  ranges_[LetterEntry(u'Е')] = {3, 2};
  EXPECT_EQ(Find(u"елка"), std::nullopt);
}

TEST_F(FirstMatchTest, RangeReachingOutsideTheIndexIsCut) {
  EXPECT_EQ(Find(u"ярый"), 5);
  EXPECT_EQ(Find(u"яс"), std::nullopt);
  // A start below zero other than -1 is cut to the index, not taken as "no range".
  ranges_[LetterEntry(u'Я')] = {-7, 5};
  EXPECT_EQ(Find(u"ярый"), 5);
}

}  // namespace
}  // namespace lexmira
