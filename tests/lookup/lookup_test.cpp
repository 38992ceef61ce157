/*
 * Runs Lookup over a small real dictionary written to a temporary directory, with fakes standing
 * in for the grid, the entry box and the article view. A test opens the fixture in one of two
 * modes, the full word list or a window over the index, then drives it by typing a prefix or by
 * moving the grid row. It checks the pages the view received, the grid row and the entry text. The
 * full-list tests must also call FillAllWords after Open and before typing.
 */
#include "lookup/lookup.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/unicode.h"
#include "store/dictionary.h"
#include "support/dictionary_fixture.h"
#include "support/error_matchers.h"
#include "support/fake_grid.h"
#include "support/fakes.h"
#include "view/page.h"

namespace lexmira {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

using testing::FakeEntry;
using testing::FakeGrid;
using testing::FakeView;
using testing::FixtureEntry;

// Tests refer to entries by position here, 0 to 7, and Ranges() repeats those positions, so a new
// or moved entry means changing both. The odd rows are deliberate: a headword with Е whose article
// has Ё, a headword listed twice, an empty article, and an article shorter than its headword.
const std::vector<FixtureEntry> kEntries = {
    {u"ДОМ", u"ДОМ, -а, м. Здание для жилья."},
    {u"ДОМИК", u"ДОМИК, -а, м. Маленький дом."},
    {u"ДОРОГА", u"ДОРОГА, -и, ж. Путь."},
    {u"ЕЛКА", u"ЁЛКА, -и, ж. Хвойное дерево."},
    {u"КОТ", u"КОТ, -а, м. Домашний зверь."},
    {u"КОТ", u"КОТ, -а, м. Второе значение."},
    {u"ЛУГ", u""},
    {u"ЛЯГУШКА", u"ЛЯГ"},
};

// Both ends of a range are inclusive: Д covers positions 0 to 2. Letters that start no headword
// keep {-1, -1}.
std::vector<LetterRange> Ranges() {
  std::vector<LetterRange> r(kLetterRangeCount, LetterRange{-1, -1});
  r[LetterEntry(u'Д')] = {0, 2};
  r[LetterEntry(u'Е')] = {3, 3};
  r[LetterEntry(u'К')] = {4, 5};
  r[LetterEntry(u'Л')] = {6, 7};
  return r;
}

class LookupTest : public ::testing::Test {
 protected:
  // The mode is chosen only by whether letter ranges are written with the dictionary;
  // DetectLetterRanges then finds them or not.
  void Open(bool window_mode, const std::vector<FixtureEntry>& entries = kEntries) {
    const std::vector<LetterRange> ranges = Ranges();
    testing::WriteDictionary(dir_.Path(), "tst", entries, window_mode ? &ranges : nullptr);
    dictionary_.SetDicName("tst");
    if (dictionary_.DetectLetterRanges()) dictionary_.ReadLetterRanges();
    dictionary_.SetGranularity(65536);
    dictionary_.LoadIndex();
    dictionary_.OpenStore();
    lookup_ = std::make_unique<Lookup>(dictionary_, grid_, entry_, view_);
    lookup_->SetPageTexts(std::u16string(kHtmlHead), std::u16string(kHtmlTail));
  }
  // The fake entry does not start a lookup by itself, so the change handler is called here. Tests
  // that need text without a lookup call entry_.Type directly.
  void Type(std::u16string_view text) {
    entry_.Type(text);
    lookup_->ComboBox1Change();
  }
  // The article part of the last page shown.
  std::u16string LastArticle() const {
    // A marker no article can equal, since even an empty article comes out as <B></B>.
    if (view_.pages.empty()) return u"<none>";
    const std::u16string& page = view_.pages.back();
    const std::size_t begin = kHtmlHead.size() + kBlockOpening.size();
    return page.substr(begin, page.size() - begin - kHtmlTail.size());
  }

  // Members are destroyed in reverse order, so lookup_ goes before the objects it was built with,
  // and the directory outlives the dictionary.
  testing::TempWorkDir dir_;
  Dictionary dictionary_;
  FakeGrid grid_;
  FakeEntry entry_;
  FakeView view_;
  std::unique_ptr<Lookup> lookup_;
};

TEST_F(LookupTest, TypingSelectsTheFirstMatchAndKeepsTheEntryText) {
  Open(false);
  lookup_->List().FillAllWords();
  Type(u"дор");
  EXPECT_EQ(grid_.Row(), 2);
  EXPECT_EQ(LastArticle(), u"<B>ДОРОГА</B>, -и, ж. Путь.");
  EXPECT_EQ(lookup_->CurrentWord(), u"ДОРОГА");
  EXPECT_EQ(entry_.Text(), u"дор");
  EXPECT_TRUE(entry_.CaretAtEnd());
  EXPECT_EQ(lookup_->ClearEntryOnSelect(), 1);
  EXPECT_EQ(view_.pages.back(), std::u16string(kHtmlHead) + u"<div align=\"justify\">" +
                                    LastArticle() + u"</div></body> </html>");
}

TEST_F(LookupTest, UnsuccessfulLookupChangesNothing) {
  Open(true);
  Type(u"кот");
  const auto pages = view_.pages.size();
  for (auto text : {u"котята", u"   ", u"ёж", u"zz", u"-"}) {
    Type(text);
    EXPECT_EQ(view_.pages.size(), pages) << Utf16ToUtf8(text);
    EXPECT_EQ(grid_.Row(), lookup_->List().WindowTargetRow());
    EXPECT_EQ(lookup_->CurrentWord(), u"КОТ");
  }
}

// Both prefixes match position 4, so the second lookup finds the row already current.
TEST_F(LookupTest, SameMatchTwiceInTheFullListShowsNothingNew) {
  Open(false);
  lookup_->List().FillAllWords();
  Type(u"к");
  Type(u"ко");
  EXPECT_EQ(view_.pages.size(), 1u);
}

TEST_F(LookupTest, SameMatchTwiceInTheWindowShowsTheArticleAgain) {
  Open(true);
  Type(u"к");
  Type(u"ко");
  EXPECT_EQ(view_.pages.size(), 2u);
}

TEST_F(LookupTest, EntryIsClearedOnlyOutsideALookupAndWhenItNamesAnotherHeadword) {
  Open(false);
  lookup_->List().FillAllWords();
  Type(u"до");  // matches row 0, already current: nothing shown
  EXPECT_TRUE(view_.pages.empty());
  grid_.SetRow(1);  // a click: the prefix no longer names the row
  EXPECT_EQ(entry_.Text(), u"");
  entry_.Type(u"ДоРоГа");
  grid_.SetRow(2);  // equal ignoring case
  EXPECT_EQ(entry_.Text(), u"дорога");
  entry_.Type(u" дорога");
  grid_.SetRow(1);
  grid_.SetRow(2);  // a leading space differs
  EXPECT_EQ(entry_.Text(), u"");
  EXPECT_TRUE(entry_.CaretAtEnd());
}

TEST_F(LookupTest, WindowRowsMapToIndexPositions) {
  Open(true);
  Type(u"ёлк");
  EXPECT_EQ(lookup_->List().WindowTarget(), 3);
  EXPECT_EQ(lookup_->CurrentWord(), u"ЕЛКА");
  EXPECT_EQ(LastArticle(), u"<B>ЁЛКА</B>, -и, ж. Хвойное дерево.");
  // The step is relative because a window row need not equal the index position. Position 4 lies
  // outside the range of Е, so the window reaches past the letter looked up.
  grid_.SetRow(grid_.Row() + 1);
  EXPECT_EQ(LastArticle(), u"<B>КОТ</B>, -а, м. Домашний зверь.");
  EXPECT_EQ(entry_.Text(), u"");
}

// The bold part takes as many characters from the article as the headword has, or all of them if
// there are fewer: ЛЯГУШКА has 7, its article 3.
TEST_F(LookupTest, EmptyArticleAndArticleShorterThanItsHeadword) {
  Open(true);
  Type(u"луг");
  EXPECT_EQ(LastArticle(), u"<B></B>");
  Type(u"ляг");
  EXPECT_EQ(LastArticle(), u"<B>ЛЯГ</B>");
}

TEST_F(LookupTest, FetchErrorLeavesEntryViewAndRowAndRestoresTheFlag) {
  Open(true);
  // Damage the value of position 4 ("КОТ"): a trailing space makes it invalid.
  DicIndex& index = dictionary_.Index();
  std::u16string text;
  for (std::int32_t i = 0; i < index.Count(); ++i) {
    text += std::u16string(index.Line(i)) + (i == 4 ? u" " : u"") + u"\n";
  }
  index.LoadText(text);
  // Position 3 is undamaged, so this puts a good page and row in place for the failed lookup to
  // leave alone.
  Type(u"ёлка");
  const auto pages = view_.pages.size();
  entry_.Type(u"ко");
  EXPECT_THAT([&] { lookup_->ComboBox1Change(); },
              ThrowsMessage<EConvertError>(HasSubstr("is not a valid integer value")));
  EXPECT_EQ(lookup_->CurrentWord(), u"КОТ");  // set before the fetch
  EXPECT_EQ(view_.pages.size(), pages);
  EXPECT_EQ(entry_.Text(), u"ко");
  EXPECT_EQ(lookup_->ClearEntryOnSelect(), 1);
  EXPECT_TRUE(grid_.OnSelectCell());
  // The list already has its new target, but the grid was not moved to it.
  EXPECT_NE(grid_.Row(), lookup_->List().WindowTargetRow());
}

}  // namespace
}  // namespace lexmira
