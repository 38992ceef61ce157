// The StarDict reader: both versions, the data kinds with and without sametypesequence,
// synonyms, compressed files, and the damaged sets it refuses.
#include "tools/compile/stardict_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/unicode.h"
#include "tools/compile/gzip_stream.h"
#include "tools/import_support.h"

namespace lexmira {
namespace {

using testing::AppendBe;
using testing::Dictzip;
using testing::Gzip;
using testing::MakeStarDict;
using testing::StarDictFiles;
using testing::StarDictWord;

// Feeds small StarDict sets built in memory to ReadStarDictBytes and checks the headwords, HTML
// bodies, statistics and error messages that come back. MakeStarDict builds a matching ifo, idx
// and dict; a test then compresses, edits or cuts one of them, and Syn adds a synonym file where
// one is needed. Read passes the set on and lets errors through, while ReadError turns an
// ECompileError into its message so that failures can be compared as text. Cyrillic letters take
// two bytes in UTF-8, which the byte offsets and lengths here count on.
std::u16string U(std::string_view utf8) { return Utf8ToUtf16(utf8); }

std::vector<ImportedEntry> Read(const StarDictFiles& files,
                                std::optional<std::string_view> syn = std::nullopt,
                                ImportStats* stats = nullptr) {
  return ReadStarDictBytes(files.ifo, files.idx, files.dict, syn, stats);
}

std::string ReadError(const StarDictFiles& files,
                      std::optional<std::string_view> syn = std::nullopt) {
  try {
    Read(files, syn);
  } catch (const ECompileError& e) {
    return e.Message();
  }
  return "";
}

// Builds the bytes of a .syn file: the word, a NUL, then its entry number in four big-endian
// bytes. Entry numbers count from zero, so {"was", 1} points at the second word of the list.
std::string Syn(const std::vector<std::pair<std::string, std::uint32_t>>& synonyms) {
  std::string out;
  for (const auto& [word, entry] : synonyms) {
    out += word;
    out += '\0';
    AppendBe(out, entry, 4);
  }
  return out;
}

// One word list goes through five packings and must give the same two entries each time, whatever
// the offset width or compression.
TEST(StarDictReaderTest, BothVersionsPlainAndCompressed) {
  const std::vector<StarDictWord> words = {{"дом", "жилище"}, {"кот", "животное\nдомашнее"}};
  const std::vector<std::u16string> bodies = {U("<br>жилище"), U("<br>животное<br>домашнее")};
  struct Case {
    const char* name;
    StarDictFiles files;
  };
  std::vector<Case> cases = {
      {"2.4.2", MakeStarDict(words)},
      {"3.0.0 with 64-bit offsets", MakeStarDict(words, "sametypesequence=m\n", "3.0.0", 64)},
      {"3.0.0 with 32-bit offsets", MakeStarDict(words, "sametypesequence=m\n", "3.0.0")},
  };
  Case dictzip{"dictzip data and gzip index", MakeStarDict(words)};
  dictzip.files.dict = Dictzip(dictzip.files.dict, 5);
  dictzip.files.idx = Gzip(dictzip.files.idx);
  cases.push_back(dictzip);
  Case plain_gzip{"gzip data", MakeStarDict(words)};
  plain_gzip.files.dict = Gzip(plain_gzip.files.dict);
  cases.push_back(plain_gzip);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportStats stats;
    const std::vector<ImportedEntry> entries = Read(c.files, std::nullopt, &stats);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].headword.display, U("дом"));
    EXPECT_EQ(entries[0].body, bodies[0]);
    EXPECT_EQ(entries[1].headword.display, U("кот"));
    EXPECT_EQ(entries[1].body, bodies[1]);
    EXPECT_EQ(entries[1].headword.place.number, 2u);
    EXPECT_EQ(stats.format, "StarDict");
    EXPECT_EQ(stats.title, "Пробный словарь");
  }
}

TEST(StarDictReaderTest, EachKindOfDataBecomesHtml) {
  struct Case {
    const char* sequence;  // empty: typed fields
    std::string data;
    const char* html;
  };
  // Data with a NUL inside need an explicit length, since a plain literal would end at the first
  // one: "dɔm", a NUL and "жилище" make 4 + 1 + 12 = 17 bytes. The last field of a sequence needs
  // no NUL, and neither does the closing typed field "hбез конца", because the record's size ends
  // them.
  const std::vector<Case> cases = {
      {"m", "a < b & c\r\nвторая", "<br>a &lt; b &amp; c<br>вторая"},
      {"l", "local \xE4 text", "<br>local \xEF\xBF\xBD text"},  // not UTF-8: shown as it decodes
      {"t", "dɔm", "<br>[dɔm]"},
      {"y", "かな", "<br>かな"},
      {"g", "<b>жирный</b>\nстрока", "<br><b>жирный</b><br>строка"},
      {"h", "<p class=\"x\">html &amp; \n как есть</p>",
       "<br><p class=\"x\">html &amp; \n как есть</p>"},
      {"x", "<k>дом</k>\n<c c=\"red\">красный</c> <kref>кот</kref> <ex>пример</ex>",
       "<br><b>дом</b><br><font color=\"red\">красный</font> <u>кот</u> "
       "<span style=\"color:#555555\">пример</span>"},
      {"tm", std::string("dɔm\0жилище", 17), "<br>[dɔm]<br>жилище"},
      {"mW", std::string("текст\0RIFF....", 19), "<br>текст"},
      {"", std::string("mпервое\0tвторое\0", 28), "<br>первое<br>[второе]"},
      {"", std::string("m\xD1\x8F\0W\0\0\0\x03wav", 12) + "hбез конца", "<br>я<br>без конца"},
      {"", std::string("rimg:a.png\nsnd:b.wav\0kkingsoft\0", 31), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sequence) + ": " + c.data);
    // With no sametypesequence line each field starts with its own type letter; lower-case types
    // run to a NUL and upper-case ones, like W, carry a four-byte length.
    const std::string extra =
        *c.sequence ? "sametypesequence=" + std::string(c.sequence) + "\n" : std::string();
    const std::vector<ImportedEntry> entries = Read(MakeStarDict({{"дом", c.data}}, extra));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].body, U(c.html));
  }
  ImportStats stats;
  Read(MakeStarDict({{"дом", std::string("rimg:a.png\nsnd:b.wav\0kkingsoft\0P\0\0\0\x01x", 37)}},
                    ""),
       std::nullopt, &stats);
  // The r field lists two files and P is one more, which makes three. The k field is counted by
  // its type instead, as it is not media.
  EXPECT_EQ(stats.media_dropped, 3u);
  EXPECT_EQ(stats.dropped_fields, (std::map<std::string, std::uint64_t>{{"'k'", 1}}));
}

TEST(StarDictReaderTest, XdxfMarkupIsConvertedAndClosed) {
  struct Case {
    const char* xdxf;
    const char* html;
  };
  // Unclosed tags are closed in reverse order at the end, and a closing tag without an opening one
  // vanishes. Unknown tags, script among them, lose the tag but keep the text, whereas rref loses
  // its content too. Bare angle brackets and ampersands are escaped, while existing entities pass
  // unchanged. A colour such as "red;x" falls back to the green that a c tag without a colour
  // gets.
  const Case cases[] = {
      {"<abr>м.</abr> <tr>dɔm</tr> <i>к</i><sup>2</sup>",
       "<span style=\"color:green;font-style:italic\">м.</span> [dɔm] <i>к</i><sup>2</sup>"},
      {"<def><deftext>жилище</deftext><dtrn>house</dtrn></def>", "<div>жилищеhouse</div>"},
      {"<rref>dom.wav</rref> после<rref src=\"x.png\"/>", " после"},
      {"<b>открыт <i>и не закрыт", "<b>открыт <i>и не закрыт</i></b>"},
      {"</i>лишний <unknown a=1>текст</unknown>", "лишний текст"},
      {"1 < 2 & 3 > 2 &amp; &#1076; &lt;", "1 &lt; 2 &amp; 3 &gt; 2 &amp; &#1076; &lt;"},
      {"<c>зелёный</c> <c c=\"#ff0000\">r</c> <c c=\"red;x\">y</c>",
       "<font color=\"green\">зелёный</font> <font color=\"#ff0000\">r</font> "
       "<font color=\"green\">y</font>"},
      {"a<!-- комментарий -->b<br/>c", "ab<br>c"},
      {"<script>alert(1)</script>", "alert(1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdxf);
    const std::vector<ImportedEntry> entries =
        Read(MakeStarDict({{"дом", c.xdxf}}, "sametypesequence=x\n"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].body, *c.html ? u"<br>" + U(c.html) : std::u16string());
  }
}

// Synonym entries follow the words of the list, so four entries come back from two words and three
// synonyms: "Go" differs from "go" only in case and is skipped, yet still counts towards
// synwordcount.
TEST(StarDictReaderTest, SynonymsBecomeHeadwordsWithTheirEntrysArticle) {
  const StarDictFiles files = MakeStarDict({{"go", "идти"}, {"be", "быть"}},
                                           "sametypesequence=m\n"
                                           "synwordcount=3\n");
  const std::string syn = Syn({{"went", 0}, {"Go", 0}, {"was", 1}});
  ImportStats stats;
  const std::vector<ImportedEntry> entries = Read(files, syn, &stats);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[2].headword.display, u"went");
  EXPECT_EQ(entries[2].headword.intro, u" \u2192 <b>go</b>");
  EXPECT_EQ(entries[2].body, U("<br>идти"));
  EXPECT_EQ(entries[2].headword.place.kind, Place::kSynonym);
  EXPECT_EQ(entries[2].headword.place.number, 1u);
  EXPECT_EQ(entries[3].headword.display, u"was");
  EXPECT_EQ(entries[3].body, U("<br>быть"));
  EXPECT_EQ(stats.skipped["synonyms equal to their entry's headword"], 1u);
}

TEST(StarDictReaderTest, RecordsMayComeInAnyOrderOfOffsets) {
  // The word list's order is the dictionary's; the data are read front to back all the same.
  StarDictFiles files;
  // Two bytes per letter put "второй" at bytes 0 to 12 and "первый" at 12 to 24. The third record
  // overlaps the second and covers its first 6 bytes, "вто", so ranges may share data as well as
  // run backwards.
  files.dict = "второйпервый";
  for (const auto& [word, offset, size] :
       std::vector<std::tuple<std::string, int, int>>{{"а", 12, 12}, {"б", 0, 12}, {"в", 0, 6}}) {
    files.idx += word + '\0';
    AppendBe(files.idx, offset, 4);
    AppendBe(files.idx, size, 4);
  }
  files.ifo = "StarDict's dict ifo file\nversion=2.4.2\nwordcount=3\nidxfilesize=" +
              std::to_string(files.idx.size()) + "\nsametypesequence=m\n";
  const std::vector<ImportedEntry> entries = Read(files);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].body, U("<br>первый"));
  EXPECT_EQ(entries[1].body, U("<br>второй"));
  EXPECT_EQ(entries[2].body, U("<br>вто"));
}

TEST(StarDictReaderTest, DamagedSetsNameTheFileAndThePlace) {
  const std::vector<StarDictWord> words = {{"дом", "жилище"}, {"кот", "животное"}};
  // The layout behind the numbers: each index record is 6 word bytes, a NUL and 8 bytes of offset
  // and size, so record 2 starts at byte 15 and the index holds 30. In test.dict "жилище" fills
  // bytes 0 to 12 and "животное" 12 to 28.
  const StarDictFiles good = MakeStarDict(words);
  auto changed = [&](auto change) {
    StarDictFiles files = good;
    change(files);
    return files;
  };
  auto ifo_line = [&](const std::string& line) {
    return changed([&](StarDictFiles& f) { f.ifo += line + "\n"; });
  };
  struct Case {
    const char* name;
    StarDictFiles files;
    std::string message;
    std::optional<std::string> syn = std::nullopt;
  };
  const std::vector<Case> cases = {
      {"not an ifo", changed([](StarDictFiles& f) { f.ifo = "[Dictionary]\nname=x\n"; }),
       "test.ifo:1: not a StarDict dictionary"},
      {"version", changed([](StarDictFiles& f) { f.ifo.replace(f.ifo.find("2.4.2"), 5, "2.5"); }),
       "test.ifo:2: version \"2.5\" is neither 2.4.2 nor 3.0.0"},
      {"no wordcount",
       changed([](StarDictFiles& f) { f.ifo.replace(f.ifo.find("wordcount"), 9, "wordcounts"); }),
       "test.ifo: the required key wordcount is missing"},
      {"bad number", ifo_line("idxfilesize=12a"),
       "test.ifo:7: idxfilesize \"12a\" is not a number"},
      {"no equals sign", ifo_line("author"), "test.ifo:7: expected KEY=VALUE"},
      {"offset bits", ifo_line("idxoffsetbits=48"), "test.ifo:7: idxoffsetbits is 48"},
      {"idxfilesize", changed([](StarDictFiles& f) { f.idx += "x"; }),
       "test.idx: holds 31 bytes, but the .ifo's idxfilesize says 30"},
      {"wordcount", ifo_line("wordcount=3"),
       "test.idx: holds 2 records, but the .ifo's wordcount says 3"},
      {"cut in a word", changed([](StarDictFiles& f) {
         // Sixteen bytes leave one byte of the second word. idxfilesize has to change along with
         // the cut, or the size check would report first.
         f.idx.resize(16);
         f.ifo.replace(f.ifo.find("idxfilesize=30"), 14, "idxfilesize=16");
       }),
       "test.idx: byte 15: record 2 is cut short: no NUL ends its word"},
      {"cut in the numbers", changed([](StarDictFiles& f) {
         // Twenty-four bytes keep the word and its NUL, up to byte 22, and only 2 of the 8 bytes
         // of numbers.
         f.idx.resize(24);
         f.ifo.replace(f.ifo.find("idxfilesize=30"), 14, "idxfilesize=24");
       }),
       "test.idx: byte 15: record 2 is cut short: its offset and size are missing"},
      {"past the end of .dict", changed([](StarDictFiles& f) { f.dict.resize(20); }),
       "test.idx: byte 15: record 2 \"кот\" lies at bytes 12 to 28 of test.dict, past its end (20 "
       "bytes)"},
      {"bad .dict.dz header",
       changed([](StarDictFiles& f) { f.dict = Dictzip(f.dict, 8).replace(16, 1, "\x05"); }),
       "test.dict: byte 16: dictzip table version 5 is not 1"},
      {"invalid UTF-8 in a word", changed([](StarDictFiles& f) { f.idx[0] = '\xFF'; }),
       "test.idx: byte 0: invalid UTF-8 in the word of record 1"},
      {"invalid UTF-8 in the data", changed([](StarDictFiles& f) { f.dict[14] = '\xC0'; }),
       "test.dict: byte 14: record 2 \"кот\": invalid UTF-8 in field 'm'"},
      {"unterminated field",
       changed([](StarDictFiles& f) { f.ifo.replace(f.ifo.find("=m"), 2, "=tm"); }),
       "test.dict: byte 0: record 1 \"дом\": field 't' is not ended by NUL"},
      {"typed field past the end", changed([](StarDictFiles& f) {
         // The length 0x20 asks for 32 bytes, but the record has 12 in all, 5 of them taken by the
         // letter and the length itself.
         f.ifo.replace(f.ifo.find("sametypesequence=m\n"), 19, "");
         f.dict = std::string("W\0\0\0\x20xx", 7) + f.dict.substr(7);
       }),
       "test.dict: byte 1: record 1 \"дом\": field 'W' runs past the record's end"},
      {"field type not a letter", changed([](StarDictFiles& f) {
         f.ifo.replace(f.ifo.find("sametypesequence=m\n"), 19, "");
         f.dict[0] = '\x01';
       }),
       "test.dict: byte 0: record 1 \"дом\": the field type 0x01 is not a letter"},
      {"synonym without count", good, "test.ifo: gives no synwordcount for test.syn",
       Syn({{"дома", 0}})},
      {"synonym past the list", ifo_line("synwordcount=1"),
       "test.syn: byte 0: synonym 1 names entry 2, but the word list has 2", Syn({{"дома", 2}})},
      {"synonym cut", ifo_line("synwordcount=1"),
       "test.syn: byte 0: synonym 1 is cut short: its entry number is missing",
       std::string("дома\0\0", 10)},
      {"synonym count", ifo_line("synwordcount=2"),
       "test.syn: holds 1 synonyms, but the .ifo's synwordcount says 2", Syn({{"дома", 0}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string error =
        ReadError(c.files, c.syn ? std::optional<std::string_view>(*c.syn) : std::nullopt);
    // Only the start of the message is compared, so it may go on after the expected text. A read
    // that succeeds gives an empty string and fails here.
    EXPECT_EQ(error.substr(0, c.message.size()), c.message) << error;
  }
}

// Nothing is expected of the result: a damaged set may be refused or still read, as long as
// nothing but ECompileError is thrown.
TEST(StarDictReaderTest, ArbitraryBytesNeverCrash) {
  const StarDictFiles good = MakeStarDict(
      {{"дом", std::string("t[dɔm]\0m<жилище>\0", 21)}, {"кот", std::string("x<k>кот</k>\0", 13)}},
      "synwordcount=1\n");
  const std::string syn = Syn({{"котик", 1}});
  // A fixed seed gives the same 4000 damaged sets on each run, so a failure can be repeated.
  std::mt19937 random(13);
  for (int k = 0; k < 4000; ++k) {
    // Both copies are fresh each round, so damage doesn't pile up and no part is empty when the
    // modulo below divides by its size.
    StarDictFiles files = good;
    std::string s = syn;
    std::string* parts[] = {&files.ifo, &files.idx, &files.dict, &s};
    std::string& part = *parts[random() % 4];
    if (random() % 4 == 0) {
      part.resize(random() % (part.size() + 1));
    } else {
      part[random() % part.size()] = static_cast<char>(random());
    }
    ReadError(files, s);
  }
}

}  // namespace
}  // namespace lexmira
