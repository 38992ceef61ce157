// Keystroke to article repainted, measured from outside the viewer on an X display: a key is
// sent with XTest, and the time runs until the pixels of the article area differ from what they
// were before the key (watched with XDamage, read with XGetImage).
//
//   lexmira-keystroke-repaint --article X,Y,W,H --entry X,Y --folder DIR [--letters N]
//                             [--arrows N] [--timeout-ms MS]
//
// Coordinates are on the screen. DIR is the viewer's data folder (DicName/...): the letters
// typed are planned with the viewer's own lookup, so that only the keystrokes that bring up
// another article are timed. Prints one line per kind: count, p50, p90, p99 and max in ms.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lookup/search_key.h"
#include "platform/errors.h"
#include "platform/unicode.h"
#include "store/dictionary.h"
#include "x_screen.h"

namespace lexmira_bench {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "lexmira-keystroke-repaint: %s\n", message.c_str());
  std::exit(1);
}

}  // namespace lexmira_bench

namespace {

using lexmira_bench::Clock;
using lexmira_bench::Fail;
using lexmira_bench::Percentile;
using lexmira_bench::Rect;
using lexmira_bench::XScreen;

// One timed keystroke, from the key press to the first drawing that changed the article; then
// the article is left to settle.
std::optional<double> TimedKey(XScreen& screen, KeySym sym, const Rect& article, int timeout_ms) {
  const std::optional<double> ms = lexmira_bench::TimeKey(screen, sym, article, timeout_ms);
  if (ms) screen.WaitQuiet(article, 60, 2000);
  return ms;
}

struct Summary {
  std::vector<double> times;
  int misses = 0;  // keystrokes that should have changed the article and did not in time
};

void Print(const char* kind, const Summary& s) {
  std::printf("%-8s n=%-4zu p50=%6.1f ms  p90=%6.1f ms  p99=%6.1f ms  max=%6.1f ms  missed=%d\n",
              kind, s.times.size(), Percentile(s.times, 50), Percentile(s.times, 90),
              Percentile(s.times, 99),
              s.times.empty() ? 0.0 : *std::max_element(s.times.begin(), s.times.end()), s.misses);
  std::fflush(stdout);
}

bool TypeableWord(std::u16string_view word) {
  if (word.empty()) return false;
  return std::all_of(word.begin(), word.end(),
                     [](char16_t c) { return c >= u'\u0410' && c <= u'\u042F'; });
}

// Headwords to type: every typeable one of a small index, an even spread of a large one.
std::vector<std::u16string> WordsToType(const lexmira::DicIndex& index, std::size_t want) {
  std::vector<std::u16string> words;
  const std::int32_t count = index.Count();
  const std::int32_t step = std::max<std::int32_t>(1, count / static_cast<std::int32_t>(want));
  for (std::int32_t i = 0; i < count; i += step) {
    std::u16string word(index.Headword(i));
    if (TypeableWord(word)) words.push_back(std::move(word));
  }
  return words;
}

Rect ParseArticle(const char* text) {
  const Rect r = lexmira_bench::ParseRect(text);
  if (r.w <= 0 || r.h <= 0) Fail(std::string("bad rectangle: ") + text);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  Rect article;
  int entry_x = -1, entry_y = -1;
  std::filesystem::path folder;
  int letters_wanted = 200, arrows_wanted = 200, timeout_ms = 2000;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view opt = argv[i];
    const char* value = argv[i + 1];
    if (opt == "--article") {
      article = ParseArticle(value);
    } else if (opt == "--entry") {
      if (std::sscanf(value, "%d,%d", &entry_x, &entry_y) != 2) Fail("bad --entry");
    } else if (opt == "--folder") {
      folder = value;
    } else if (opt == "--letters") {
      letters_wanted = std::atoi(value);
    } else if (opt == "--arrows") {
      arrows_wanted = std::atoi(value);
    } else if (opt == "--timeout-ms") {
      timeout_ms = std::atoi(value);
    } else {
      Fail("unknown option " + std::string(opt));
    }
  }
  if (article.w == 0 || entry_x < 0 || folder.empty())
    Fail(
        "usage: --article X,Y,W,H --entry X,Y --folder DIR [--letters N] "
        "[--arrows N] [--timeout-ms MS]");

  std::unique_ptr<lexmira::Dictionary> dictionary;
  try {
    dictionary = lexmira::OpenDataFolder(folder);
  } catch (const lexmira::Exception& e) {
    Fail(e.Message());
  }
  const lexmira::DicIndex& index = dictionary->Index();
  const lexmira::LetterRanges* ranges =
      dictionary->HasLetterRanges() ? &dictionary->Ranges() : nullptr;

  XScreen screen;
  std::u32string alphabet;
  for (char32_t c = U'\u0430'; c <= U'\u044F'; ++c) alphabet += c;
  screen.MapLetters(alphabet);
  // The viewer reloads its key map when the server says it changed; give it the time.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  // Focus in the entry box, the pointer parked where no focus rule of the viewer reacts.
  screen.Click(entry_x, entry_y);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  screen.MovePointer(DisplayWidth(screen.display(), 0) - 5, DisplayHeight(screen.display(), 0) - 5);
  screen.Key(XK_Shift_L);  // empties the entry box; the article stays
  screen.WaitQuiet(article, 200, 3000);

  // Letters: type headwords one letter at a time; a letter is timed when the lookup of the
  // text so far lands on another headword than the one on view.
  Summary letters;
  std::optional<std::int32_t> shown = 0;  // start-up shows the first headword
  for (const std::u16string& word : WordsToType(index, 400)) {
    if (static_cast<int>(letters.times.size()) >= letters_wanted) break;
    screen.Key(XK_Shift_L);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::u16string typed;
    for (char16_t c : lexmira::LowerCase(word)) {
      if (static_cast<int>(letters.times.size()) >= letters_wanted) break;
      typed += c;
      const std::optional<std::int32_t> match = lexmira::FindFirstMatch(index, ranges, typed);
      const KeySym sym = screen.LetterSym(c);
      if (!match || match == shown) {
        screen.Key(sym);
        screen.WaitQuiet(article, 60, 1000);
        continue;
      }
      const std::optional<double> ms = TimedKey(screen, sym, article, timeout_ms);
      if (ms) {
        letters.times.push_back(*ms);
      } else {
        ++letters.misses;
      }
      shown = match;
    }
  }
  Print("letters", letters);

  // Arrows: Down row by row; where the list ends the article stays, and the walk turns back.
  Summary arrows;
  KeySym direction = XK_Down;
  screen.Key(XK_Shift_L);
  int turns = 0;
  while (static_cast<int>(arrows.times.size()) < arrows_wanted && turns < 4) {
    const std::optional<double> ms = TimedKey(screen, direction, article, timeout_ms);
    if (ms) {
      arrows.times.push_back(*ms);
    } else {
      direction = direction == XK_Down ? XK_Up : XK_Down;
      ++turns;
    }
  }
  Print("arrows", arrows);
  return letters.misses > letters_wanted / 10 ? 1 : 0;
}
