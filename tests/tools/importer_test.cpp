// The shared import step: headwords normalised as the lookup needs them, the index order and
// its letter ranges, merged articles, the opening that carries the bold headword, and the
// data set as the viewer reads it back.
#include "tools/compile/importer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lookup/search_key.h"
#include "platform/text_file.h"
#include "platform/unicode.h"
#include "store/dictionary.h"
#include "support/dictionary_fixture.h"
#include "support/run_program.h"
#include "tools/compile/markup.h"
#include "tools/compile/output.h"
#include "tools/import_support.h"
#include "view/page.h"

namespace lexmira {
namespace {

namespace fs = std::filesystem;
using testing::TempWorkDir;
using testing::WriteFile;

std::u16string U(std::string_view utf8) { return Utf8ToUtf16(utf8); }

// The page's text as a reader sees it: tags left out, WORD JOINERs (which show nothing) too,
// the three character references the import writes decoded.
std::u16string Visible(std::u16string_view html) {
  std::u16string out;
  for (std::size_t i = 0; i < html.size(); ++i) {
    if (html[i] == u'<') {
      i = html.find(u'>', i);
      if (i == html.npos) break;
    } else if (html[i] != u'\u2060') {
      out += html[i];
    }
  }
  for (const auto& [reference, c] : {std::pair{u"&lt;", u"<"}, {u"&gt;", u">"}, {u"&amp;", u"&"}}) {
    for (std::size_t at; (at = out.find(reference)) != out.npos;) {
      out.replace(at, std::u16string_view(reference).size(), c);
    }
  }
  return out;
}

// The part of a page the viewer sets in bold (between its own <B> and </B>) and the part that
// follows in an explicit <b>, if any.
std::u16string BoldText(const std::u16string& page) {
  const std::size_t open = page.find(u"<B>");
  const std::size_t close = page.find(u"</B>", open);
  std::u16string bold = page.substr(open + 3, close - open - 3);
  if (page.substr(close + 4).starts_with(u"<b>")) {
    const std::size_t end = page.find(u"</b>", close);
    bold += page.substr(close + 7, end - close - 7);
  }
  return Visible(bold);
}

TEST(ImporterTest, IndexKeyIsTheViewersSearchKeyWithoutStressOrSpaceRuns) {
  struct Case {
    const char* text;
    const char* key;
  };
  const Case cases[] = {
      {"ёлка", "ЕЛКА"},
      {"Ёлка", "ЕЛКА"},
      {"за\u0301мок", "ЗАМОК"},
      {"  два \t  слова ", "ДВА СЛОВА"},
      {"à la", "À LA"},
      {"A-bomb", "A-BOMB"},
      {"'cause", "'CAUSE"},
      {"", ""},
      {" \t ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IndexKey(U(c.text)), U(c.key));
  }
  // The same rules as the viewer's key, not a copy of them: equal wherever both apply.
  for (const char* text : {"ёлка", "Straße", "ÀÉÖ àéö", "Ǆ ǆ ǅ", "ΣΑΣ σας", "İı", "ﬀ"}) {
    EXPECT_EQ(IndexKey(U(text)), SearchKey(U(text))) << text;
  }
}

TEST(ImporterTest, IndexOrderGroupsByRangeLetterThenCodeUnits) {
  std::vector<std::u16string> keys = {u"ЯМА",  u"-КА", u"А", u"À LA", u"ABC", u"1812",
                                      u"'ZED", u"АБ",  u"-", u"ZOO",  u"А Б", u"ÄRGER"};
  std::sort(keys.begin(), keys.end(),
            [](const auto& a, const auto& b) { return IndexOrderLess(a, b); });
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"-", u"1812", u"ÄRGER", u"ABC", u"À LA", u"'ZED",
                                               u"ZOO", u"А", u"А Б", u"АБ", u"-КА", u"ЯМА"}));
}

TEST(ImporterTest, OpeningPutsTheViewersBoldOnTheWholeHeadword) {
  struct Case {
    const char* display;
    std::size_t length;  // of the index headword
    const char* opening;
  };
  const Case cases[] = {
      {"дом", 3, "дом"},
      {"ёлка", 4, "ёлка"},
      {"за\u0301мок", 5, "за\u0301мо<b>к</b>"},
      {"вода\u0301", 4, "вода<b>\u0301</b>"},  // the mark follows its letter across the cut
      {"вод(а)", 4, "вод(<b>а)</b>"},
      {"A&B", 3, "A\u2060\u2060<b>&amp;B</b>"},  // the cut never splits a reference
      {"<a>", 3, "\u2060\u2060\u2060<b>&lt;a&gt;</b>"},
      {"\U0001D400x", 1, "\u2060<b>\U0001D400x</b>"},  // nor a surrogate pair
      {"\U0001D400x", 2, "\U0001D400<b>x</b>"},
      {"\U0001D400x", 3, "\U0001D400x"},
      {"ab", 4, "ab\u2060\u2060"},  // shorter than the index headword: filled up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    const std::u16string opening = HeadwordOpening(U(c.display), c.length);
    EXPECT_EQ(opening, U(c.opening));
    const std::u16string page = ArticlePage(opening + u", продолжение", c.length);
    EXPECT_EQ(BoldText(page), U(c.display));
    const std::size_t begin = page.find(u"<div");
    EXPECT_EQ(Visible(page.substr(begin, page.rfind(u"</div>") - begin)),
              U(c.display) + u", продолжение");
  }
}

// A temporary working folder with the sample DSL and a data folder compiled from it.
class ImportedSample : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path source =
        test_files::BuildPath(LEXMIRA_SOURCE_DIR) / "tests/data/import/sample.dsl";
    result_ = ImportDictionary(SourceFormat::kDsl, source, "out/slovar", {});
    dictionary_ = OpenDataFolder("out/slovar");
  }
  std::optional<std::int32_t> Find(std::u16string_view word) const {
    return FindFirstMatch(dictionary_->Index(), &dictionary_->Ranges(), word);
  }
  TempWorkDir work_;
  ImportResult result_;
  std::unique_ptr<Dictionary> dictionary_;
};

TEST_F(ImportedSample, IndexIsSortedWithContiguousRangesAndEveryHeadwordTypes) {
  const DicIndex& index = dictionary_->Index();
  ASSERT_TRUE(dictionary_->HasLetterRanges());
  std::vector<std::u16string> headwords;
  for (std::int32_t i = 0; i < index.Count(); ++i) headwords.emplace_back(index.Headword(i));
  EXPECT_EQ(headwords, (std::vector<std::u16string>{u"A&B", u"ВОДА", u"ВОДОПАД", u"ЕЛКА", u"ЕЛОЧКА",
                                                    u"ЗАМОК"}));
  for (std::int32_t i = 0; i < index.Count(); ++i) {
    const std::u16string h(index.Headword(i));
    const LetterRange& r = dictionary_->Ranges()[RangeEntry(h)];
    EXPECT_TRUE(r.first <= i && i <= r.last) << i;
    // Typed as the entry box holds it (lower case), each headword finds itself.
    EXPECT_EQ(Find(LowerCase(h)), i) << i;
  }
  EXPECT_EQ(dictionary_->Ranges()[LetterEntry(u'Б')].first, -1);
  EXPECT_EQ(Find(u"ёлочка"), 4);
  EXPECT_EQ(Find(u"во"), 1);
}

TEST_F(ImportedSample, ArticlesBeginWithTheHeadwordAndMergeInSourceOrder) {
  const std::u16string castle = dictionary_->GetArticle(*Find(u"замок"));
  EXPECT_TRUE(castle.starts_with(U("за\u0301мо<b>к</b><div style=\"margin-left:1em\">")))
      << Utf16ToUtf8(castle);
  const std::size_t first = castle.find(U("Укреплённое жилище"));
  const std::size_t second = castle.find(U("<b>замо\u0301к</b>"));
  ASSERT_NE(first, std::u16string::npos);
  ASSERT_NE(second, std::u16string::npos);
  EXPECT_LT(first, second);
  EXPECT_EQ(BoldText(ArticlePage(castle, 5)), U("за\u0301мок"));
  // One card's two spellings of one headword give one article, not two copies.
  const std::u16string fir = dictionary_->GetArticle(*Find(u"елка"));
  EXPECT_TRUE(fir.starts_with(U("ёлка<div"))) << Utf16ToUtf8(fir);
  EXPECT_EQ(fir.find(U("Вечнозелёное")), fir.rfind(U("Вечнозелёное")));
  EXPECT_EQ(result_.stats.headwords_written, 6u);
  EXPECT_EQ(result_.stats.merged, 2u);
  EXPECT_EQ(result_.stats.entries_read, 8u);
}

// The viewer ends an article at its first U+0000: one inside a source's text is dropped, and
// the text after it stays in the article.
TEST(ImporterTest, AZeroUnitInsideAnArticleIsDropped) {
  TempWorkDir work;
  const testing::DictdFiles dictd = testing::MakeDictd(
      {{"дом", std::string("дом\n  жи\0лище\n", sizeof("дом\n  жи\0лище\n") - 1)}});
  WriteFile("d/zero.index", dictd.index);
  WriteFile("d/zero.dict", dictd.dict);
  ImportDictionary(SourceFormat::kDictd, "d/zero.index", "dd/zero", {});
  const std::unique_ptr<Dictionary> dd = OpenDataFolder("dd/zero");
  ASSERT_EQ(dd->Index().Count(), 1);
  EXPECT_EQ(dd->GetArticle(0), U("дом<br>жилище"));
}

TEST(ImporterTest, DictdAndStarDictSetsImportFromTheirFiles) {
  TempWorkDir work;
  const testing::DictdFiles dictd =
      testing::MakeDictd({{"00-database-short", "00-database-short\n  Проба\n"},
                          {"кот", "кот\n  зверь\n"},
                          {"Кот", "Кот\n  кличка\n"},
                          {"дом", "дом\n  жилище\n"}});
  WriteFile("d/proba.index", dictd.index);
  WriteFile("d/proba.dict.dz", testing::Dictzip(dictd.dict, 10));
  const ImportResult d = ImportDictionary(SourceFormat::kDictd, "d/proba.index", "dd/proba", {});
  EXPECT_EQ(SummaryLine("d/proba.index", d.stats),
            "d/proba.index: dictd \"Проба\": 4 entries read, 2 headwords written, 1 merged into "
            "the article of an equal headword, 1 skipped (1 database information entries "
            "(00-database-*))");
  const std::unique_ptr<Dictionary> dd = OpenDataFolder("dd/proba");
  ASSERT_EQ(dd->Index().Count(), 2);
  EXPECT_EQ(dd->Index().Headword(1), u"КОТ");
  EXPECT_EQ(dd->GetArticle(1),
            U("кот<br>зверь<div style=\"margin-top:1em\"><b>Кот</b><br>кличка</div>"));

  const testing::StarDictFiles sd = testing::MakeStarDict({{"go", "идти"}, {"be", "быть"}},
                                                          "sametypesequence=m\nsynwordcount=1\n");
  WriteFile("s/en.ifo", sd.ifo);
  WriteFile("s/en.idx", sd.idx);
  WriteFile("s/en.dict", sd.dict);
  std::string syn = std::string("went\0", 5);
  testing::AppendBe(syn, 0, 4);
  WriteFile("s/en.syn", syn);
  ImportOptions options;
  options.ranges = false;
  options.encoding = IndexEncoding::kUtf8;
  const ImportResult s = ImportDictionary(SourceFormat::kStarDict, "s/en.ifo", "ss/en", options);
  EXPECT_EQ(s.stats.headwords_written, 3u);
  EXPECT_FALSE(fs::exists("ss/en/en.dvc"));
  EXPECT_TRUE(ReadFileBytes("ss/en/en.ogl").starts_with("\xEF\xBB\xBF"));
  const std::unique_ptr<Dictionary> ss = OpenDataFolder("ss/en");
  ASSERT_EQ(ss->Index().Count(), 3);
  EXPECT_EQ(ss->Index().Headword(2), u"WENT");
  EXPECT_EQ(ss->GetArticle(2), U("went \u2192 <b>go</b><br>идти"));
}

TEST(ImporterTest, MergedArticlesFollowTheSourceNotTheDataOrder) {
  TempWorkDir work;
  // Index line 1 points at the data's second text, line 2 at its first.
  const std::string dict = "кот\n  кличка\nкот\n  зверь\n";
  WriteFile("t.index", "кот\t" + testing::Base64(22) + "\t" + testing::Base64(20) + "\nКОТ\tA\t" +
                           testing::Base64(22) + "\n");
  WriteFile("t.dict", dict);
  ImportDictionary(SourceFormat::kDictd, "t.index", "o/t", {});
  const std::unique_ptr<Dictionary> d = OpenDataFolder("o/t");
  const std::u16string article = d->GetArticle(0);
  EXPECT_LT(article.find(u"зверь"), article.find(u"кличка")) << Utf16ToUtf8(article);
}

TEST(ImporterTest, HeadwordsTypingCannotReachAreCountedAndNamed) {
  TempWorkDir work;
  // 'İ' cannot come back from the lower-casing entry box (it lowers to 'i'): the key stops
  // before it.
  const testing::DictdFiles files =
      testing::MakeDictd({{"abİ", "abİ\n x\n"}, {"ab", "ab\n y\n"}, {"cİ", "cİ\n z\n"}});
  WriteFile("t.index", files.index);
  WriteFile("t.dict", files.dict);
  const ImportResult r = ImportDictionary(SourceFormat::kDictd, "t.index", "o/t", {});
  EXPECT_EQ(r.stats.unreachable, 1u);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0],
            "t.index:1: typing cannot reach \"ABİ\": the key \"AB\" finds \"AB\" first");
}

TEST(ImporterTest, ArticleFileBeyondTheOffsetsReachIsRefusedBeforeWriting) {
  TempWorkDir work;
  const testing::DictdFiles files = testing::MakeDictd({{"дом", "дом\n" + std::string(100, 'x')}});
  WriteFile("t.index", files.index);
  WriteFile("t.dict", files.dict);
  ImportOptions options;
  options.max_article_file_bytes = 100;
  EXPECT_THAT([&] { ImportDictionary(SourceFormat::kDictd, "t.index", "o/t", options); },
              ::testing::ThrowsMessage<ECompileError>(::testing::StrEq(
                  "t.index: the article file would grow beyond 100 bytes, past what the index's "
                  "signed 32-bit offsets address")));
  EXPECT_FALSE(fs::exists("o"));
}

TEST(DataSetWriterTest, OnlyCommitReplacesTheSetAndNothingElseStays) {
  TempWorkDir work;
  {
    DataSetWriter writer("new/deep/ed", false);
    writer.Articles() << "articles";
    writer.SetIndex("index");
  }
  EXPECT_FALSE(fs::exists("new")) << "the folders it made were left";

  WriteFile("old/ed/ed.ogl", "old index");
  WriteFile("old/ed/ed.uvs", "old articles");
  WriteFile("old/ed/ed.dvc", "old ranges");
  {
    DataSetWriter writer("old/ed", false);
    writer.Articles() << "new articles";
  }
  EXPECT_EQ(ReadFileBytes("old/ed/ed.ogl"), "old index");
  EXPECT_EQ(std::distance(fs::directory_iterator("old/ed"), fs::directory_iterator()), 3);
  {
    DataSetWriter writer("old/ed", true);
    writer.Articles() << "new articles";
    writer.SetIndex("new index");
    writer.Commit();
  }
  EXPECT_EQ(ReadFileBytes("old/ed/ed.ogl"), "new index");
  EXPECT_EQ(ReadFileBytes("old/ed/ed.uvs"), "new articles");
  EXPECT_FALSE(fs::exists("old/ed/ed.dvc"));  // without ranges the old table goes
  EXPECT_EQ(std::distance(fs::directory_iterator("old/ed"), fs::directory_iterator()), 2);
  EXPECT_EQ(fs::status("old/ed/ed.uvs").permissions() & fs::perms::owner_write, fs::perms::none);
}

}  // namespace
}  // namespace lexmira
