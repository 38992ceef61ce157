// The hands and eyes of the whole-program benchmarks on an X display: a program started and
// timed until its window and its first page show, and lookups made with the keyboard, each
// timed from the last key to the first changed pixels of the article area.
//
//   lexmira-whole-bench start [--article L,T,R,B] [--timeout-ms MS] [--log FILE] -- COMMAND...
//       Starts COMMAND in a process group of its own, its output to FILE (default none), and
//       leaves it running. Prints
//       "pid=P window=W x=X y=Y w=W h=H mapped_ms=.. painted_ms=.. article_ms=..": from the
//       exec to its main window mapped, to text drawn anywhere in the window, and to text drawn
//       in the article area, the window less L, T, R and B pixels at its edges.
//   lexmira-whole-bench lookups --article X,Y,W,H --count N (--arrows | --words FILE --entry X,Y)
//                               [--quiet-ms MS] [--timeout-ms MS] [--skip N]
//       N lookups, each a new article: with --arrows a Down in the focused entry box (where the
//       list ends, Up; or, given --words, the next word typed after a Shift); with --words and
//       --entry a click into the entry at X,Y, select-all, the next word of FILE (UTF-8, one a
//       line) typed, Escape (for a completion list) and Return. Prints count, p50, p90, p99 and
//       max in ms.
//   lexmira-whole-bench long --folder DIR --words FILE --article X,Y,W,H [--timeout-ms MS]
//       Our viewer only, its entry box focused: each word of FILE typed letter by letter after a
//       Shift (which empties the entry box), and the letter whose lookup first lands on the
//       word's own article timed (the lookups are planned with the viewer's own, on the data
//       folder DIR). Prints one line per word, then the summary.
//
// Coordinates are on the screen; the text counts as drawn when the area holds at least a few
// dozen dark pixels on a mostly light ground.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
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
  std::fprintf(stderr, "lexmira-whole-bench: %s\n", message.c_str());
  std::exit(1);
}

}  // namespace lexmira_bench

namespace {

using lexmira_bench::Clock;
using lexmira_bench::Fail;
using lexmira_bench::Ms;
using lexmira_bench::ParseRect;
using lexmira_bench::Percentile;
using lexmira_bench::Rect;
using lexmira_bench::SleepMs;
using lexmira_bench::TimeKey;
using Screen = lexmira_bench::XScreen;

// Text on a page: dark pixels, and a ground that is mostly light (an undrawn surface may be
// black all over).
constexpr int kInkPixels = 40;
bool HasText(const std::vector<std::uint32_t>& pixels) {
  std::size_t dark = 0, light = 0;
  for (std::uint32_t p : pixels) {
    const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    const int luma = (299 * r + 587 * g + 114 * b) / 1000;
    if (luma < 100) ++dark;
    if (luma > 200) ++light;
  }
  return dark >= kInkPixels && light * 2 > pixels.size();
}

// --- start ---------------------------------------------------------------------------------

int Start(int argc, char** argv) {
  Rect inset{0, 0, 0, 0};  // left, top, right, bottom
  int timeout_ms = 30000;
  const char* log = "/dev/null";
  int i = 0;
  for (; i < argc; ++i) {
    const std::string_view opt = argv[i];
    if (opt == "--") {
      ++i;
      break;
    } else if (opt == "--article" && i + 1 < argc) {
      inset = ParseRect(argv[++i]);
    } else if (opt == "--timeout-ms" && i + 1 < argc) {
      timeout_ms = std::atoi(argv[++i]);
    } else if (opt == "--log" && i + 1 < argc) {
      log = argv[++i];
    } else {
      Fail("unknown option " + std::string(opt));
    }
  }
  if (i >= argc) Fail("start: no command");
  std::fflush(stdout);

  Screen screen;
  const Clock::time_point t0 = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) Fail("cannot fork");
  if (pid == 0) {
    setpgid(0, 0);  // the program and its helpers in one group, ended together
    // The program outlives this one: it must not hold the caller's output open.
    const int out = open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
      close(out);
    }
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    execvp(argv[i], argv + i);
    std::perror("exec");
    _exit(127);
  }
  setpgid(pid, pid);

  const Clock::time_point deadline = t0 + std::chrono::milliseconds(timeout_ms);
  std::optional<std::pair<Window, Rect>> window;
  double mapped = -1, painted = -1, article = -1;
  Rect area;
  while (Clock::now() < deadline && (painted < 0 || article < 0)) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) Fail("the program ended during start-up");
    if (!window) {
      window = screen.FindWindow(pid);
      if (!window) {
        screen.WaitForDamage(Rect{0, 0, 1 << 15, 1 << 15},
                             Clock::now() + std::chrono::milliseconds(2));
        continue;
      }
      mapped = Ms(Clock::now() - t0);
      const Rect& w = window->second;
      area = Rect{w.x + inset.x, w.y + inset.y, w.w - inset.x - inset.w, w.h - inset.y - inset.h};
    }
    const Rect& w = window->second;
    if (painted < 0 && HasText(screen.Pixels(w))) painted = Ms(Clock::now() - t0);
    if (article < 0 && HasText(screen.Pixels(area))) article = Ms(Clock::now() - t0);
    if (painted < 0 || article < 0)
      screen.WaitForDamage(w, Clock::now() + std::chrono::milliseconds(20));
  }
  if (!window) Fail("no window appeared");
  const Rect& w = window->second;
  std::printf(
      "pid=%d window=0x%lx x=%d y=%d w=%d h=%d mapped_ms=%.1f painted_ms=%.1f "
      "article_ms=%.1f\n",
      static_cast<int>(pid), window->first, w.x, w.y, w.w, w.h, mapped, painted, article);
  return painted < 0 || article < 0 ? 1 : 0;
}

void PrintSummary(const std::vector<double>& times, int misses) {
  std::printf("n=%zu p50=%.1f p90=%.1f p99=%.1f max=%.1f ms missed=%d\n", times.size(),
              Percentile(times, 50), Percentile(times, 90), Percentile(times, 99),
              times.empty() ? 0.0 : *std::max_element(times.begin(), times.end()), misses);
  std::fflush(stdout);
}

// --- lookups -------------------------------------------------------------------------------

std::u32string Utf32(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    out += cp;
    i += n;
  }
  return out;
}

int Lookups(int argc, char** argv) {
  Rect article;
  int count = 200, quiet_ms = 60, timeout_ms = 2000, skip = 0;
  bool arrows = false;
  std::string words_file;
  int entry_x = -1, entry_y = -1;
  for (int i = 0; i < argc; ++i) {
    const std::string_view opt = argv[i];
    const bool has_value = i + 1 < argc;
    if (opt == "--arrows") {
      arrows = true;
    } else if (opt == "--article" && has_value) {
      article = ParseRect(argv[++i]);
    } else if (opt == "--count" && has_value) {
      count = std::atoi(argv[++i]);
    } else if (opt == "--quiet-ms" && has_value) {
      quiet_ms = std::atoi(argv[++i]);
    } else if (opt == "--timeout-ms" && has_value) {
      timeout_ms = std::atoi(argv[++i]);
    } else if (opt == "--skip" && has_value) {
      skip = std::atoi(argv[++i]);
    } else if (opt == "--words" && has_value) {
      words_file = argv[++i];
    } else if (opt == "--entry" && has_value) {
      if (std::sscanf(argv[++i], "%d,%d", &entry_x, &entry_y) != 2) Fail("bad --entry");
    } else {
      Fail("unknown option " + std::string(opt));
    }
  }
  if (article.w <= 0 || (!arrows && (words_file.empty() || entry_x < 0)))
    Fail("lookups: --article and either --arrows or --words with --entry are needed");

  Screen screen;
  std::vector<std::u32string> words;
  if (!words_file.empty()) {
    std::ifstream in(words_file);
    std::u32string alphabet;
    for (std::string line; std::getline(in, line);) {
      if (line.empty()) continue;
      words.push_back(Utf32(line));
      for (char32_t c : words.back()) {
        if (alphabet.find(c) == std::u32string::npos) alphabet += c;
      }
    }
    if (words.empty()) Fail("no words in " + words_file);
    screen.MapLetters(alphabet);
    SleepMs(500);  // programs reload their key map when the server says it changed
  }

  std::vector<double> times;
  int misses = 0, turns = 0;
  KeySym direction = XK_Down;
  std::size_t next_word = static_cast<std::size_t>(skip);
  const int max_turns = words.empty() ? 8 : count;
  for (int n = 0; n < count && turns < max_turns && misses < count / 4 + 5; ++n) {
    KeySym last = direction;
    if (!arrows) {
      const std::u32string& word = words[next_word++ % words.size()];
      screen.Click(entry_x, entry_y);
      screen.Key(XK_a, ControlMask);
      for (char32_t c : word) screen.Key(screen.LetterSym(c));
      // The completion list the typing opens lies over the article: Escape closes it, and the
      // timing starts when the article area has settled.
      screen.WaitQuiet(article, quiet_ms, 3000);
      screen.Key(XK_Escape);
      screen.WaitQuiet(article, quiet_ms, 3000);
      last = XK_Return;
    }
    const std::optional<double> ms = TimeKey(screen, last, article, timeout_ms);
    if (ms) {
      times.push_back(*ms);
      screen.WaitQuiet(article, quiet_ms, 3000);
    } else if (arrows && !words.empty()) {
      // The list (or its window) ended: a word typed into the emptied entry box moves it on.
      screen.Key(XK_Shift_L);
      for (char32_t c : words[next_word++ % words.size()]) {
        screen.Key(screen.LetterSym(c));
        screen.WaitQuiet(article, quiet_ms, 3000);
      }
      ++turns;
      --n;
    } else if (arrows) {
      direction = direction == XK_Down ? XK_Up : XK_Down;  // the list ended: walk back
      ++turns;
      --n;
    } else {
      ++misses;
    }
  }
  PrintSummary(times, misses);
  return times.size() < static_cast<std::size_t>(count) ? 1 : 0;
}

// --- long ----------------------------------------------------------------------------------

std::u16string Utf16(const std::u32string& s) {
  std::u16string out;
  for (char32_t c : s) {
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

int Long(int argc, char** argv) {
  Rect article;
  int timeout_ms = 5000;
  std::string folder, words_file;
  for (int i = 0; i < argc; ++i) {
    const std::string_view opt = argv[i];
    const bool has_value = i + 1 < argc;
    if (opt == "--article" && has_value) {
      article = ParseRect(argv[++i]);
    } else if (opt == "--folder" && has_value) {
      folder = argv[++i];
    } else if (opt == "--words" && has_value) {
      words_file = argv[++i];
    } else if (opt == "--timeout-ms" && has_value) {
      timeout_ms = std::atoi(argv[++i]);
    } else {
      Fail("unknown option " + std::string(opt));
    }
  }
  if (article.w <= 0 || folder.empty() || words_file.empty())
    Fail("long: --folder, --words and --article are needed");
  std::unique_ptr<lexmira::Dictionary> dictionary;
  try {
    dictionary = lexmira::OpenDataFolder(folder);
  } catch (const lexmira::Exception& e) {
    Fail(e.Message());
  }
  const lexmira::DicIndex& index = dictionary->Index();
  const lexmira::LetterRanges* ranges =
      dictionary->HasLetterRanges() ? &dictionary->Ranges() : nullptr;

  Screen screen;
  std::vector<std::u32string> words;
  std::u32string alphabet;
  std::ifstream in(words_file);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    words.push_back(Utf32(line));
    for (char32_t c : words.back()) {
      if (alphabet.find(c) == std::u32string::npos) alphabet += c;
    }
  }
  screen.MapLetters(alphabet);
  SleepMs(500);

  std::vector<double> times;
  int misses = 0;
  for (const std::u32string& word : words) {
    const std::u16string word16 = lexmira::LowerCase(Utf16(word));
    const std::optional<std::int32_t> target = lexmira::FindFirstMatch(index, ranges, word16);
    if (!target) Fail("a word no lookup finds");
    screen.Key(XK_Shift_L);
    screen.WaitQuiet(article, 100, 3000);
    std::u16string typed;
    std::optional<double> ms;
    for (std::size_t k = 0; k < word.size(); ++k) {
      typed += word16[k];
      const KeySym sym = screen.LetterSym(word[k]);
      if (lexmira::FindFirstMatch(index, ranges, typed) != target) {
        screen.Key(sym);
        screen.WaitQuiet(article, 100, 3000);
        continue;
      }
      ms = TimeKey(screen, sym, article, timeout_ms);
      screen.WaitQuiet(article, 200, 10000);
      break;
    }
    const std::string headword = lexmira::Utf16ToUtf8(index.Headword(*target));
    if (ms) {
      times.push_back(*ms);
      std::printf("%s: %.1f ms\n", headword.c_str(), *ms);
    } else {
      ++misses;
      std::printf("%s: not shown\n", headword.c_str());
    }
    // Back to a short article, so that the next long one replaces a page of ordinary size.
    screen.Key(XK_Shift_L);
    screen.Key(screen.LetterSym(word[0]));
    screen.WaitQuiet(article, 200, 10000);
  }
  PrintSummary(times, misses);
  return misses > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "start") return Start(argc - 2, argv + 2);
  if (command == "lookups") return Lookups(argc - 2, argv + 2);
  if (command == "long") return Long(argc - 2, argv + 2);
  std::fprintf(stderr,
               "usage: lexmira-whole-bench start [--article L,T,R,B] [--timeout-ms MS] -- CMD...\n"
               "       lexmira-whole-bench lookups --article X,Y,W,H --count N "
               "(--arrows | --words FILE --entry X,Y) [--quiet-ms MS] [--timeout-ms MS]\n"
               "       lexmira-whole-bench long --folder DIR --words FILE --article X,Y,W,H\n");
  return 2;
}
