// Keystroke to article repainted, measured from outside the viewer on an X display: a key is
// sent with XTest, and the time runs until the pixels of the article area differ from what they
// were before the key (watched with XDamage, read with XGetImage).
//
//   lexmira-keystroke-repaint --window WID --article X,Y,W,H --entry X,Y --folder DIR
//                             [--letters N] [--arrows N] [--timeout-ms MS]
//
// Coordinates are on the screen. DIR is the viewer's data folder (DicName/...): the letters
// typed are planned with the viewer's own lookup, so that only the keystrokes that bring up
// another article are timed. Prints one line per kind: count, p50, p90, p99 and max in ms.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>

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

namespace {

using Clock = std::chrono::steady_clock;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Intersects(int ox, int oy, int ow, int oh) const {
    return ox < x + w && x < ox + ow && oy < y + h && y < oy + oh;
  }
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "lexmira-keystroke-repaint: %s\n", message.c_str());
  std::exit(1);
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class XScreen {
 public:
  XScreen(Window window, Rect article) : window_(window), article_(article) {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) Fail("cannot open the X display");
    int major = 0, minor = 0, event_base = 0, error_base = 0;
    if (!XTestQueryExtension(display_, &event_base, &error_base, &major, &minor))
      Fail("the X server has no XTest");
    if (!XDamageQueryExtension(display_, &damage_event_, &error_base))
      Fail("the X server has no XDamage");
    // The whole screen: the viewer's window and whatever draws it (the engine's own surfaces
    // included) all end up there.
    damage_ = XDamageCreate(display_, DefaultRootWindow(display_), XDamageReportRawRectangles);
    XSync(display_, False);
  }
  ~XScreen() {
    XDamageDestroy(display_, damage_);
    XCloseDisplay(display_);
  }
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  Display* display() { return display_; }

  std::vector<std::uint32_t> Article() {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), article_.x, article_.y,
                              static_cast<unsigned>(article_.w), static_cast<unsigned>(article_.h),
                              AllPlanes, ZPixmap);
    if (image == nullptr) Fail("cannot read the article area");
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(article_.w) * article_.h);
    for (int y = 0; y < article_.h; ++y) {
      for (int x = 0; x < article_.w; ++x) {
        pixels[static_cast<std::size_t>(y) * article_.w + x] =
            static_cast<std::uint32_t>(XGetPixel(image, x, y));
      }
    }
    XDestroyImage(image);
    return pixels;
  }

  // Waits for drawing anywhere until the deadline; true when some of it touched the article.
  bool WaitForArticleDamage(Clock::time_point deadline) {
    bool touched = false;
    while (!touched) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == damage_event_ + XDamageNotify) {
          const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(event);
          if (article_.Intersects(d.area.x, d.area.y, d.area.width, d.area.height)) touched = true;
        }
      }
      if (touched) break;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(left.count()));
    }
    XDamageSubtract(display_, damage_, None, None);
    return true;
  }

  // Waits until the article area has not been drawn for quiet_ms (bounded by bound_ms).
  void WaitQuiet(int quiet_ms, int bound_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(bound_ms);
    while (Clock::now() < end) {
      if (!WaitForArticleDamage(Clock::now() + std::chrono::milliseconds(quiet_ms))) return;
    }
  }

  void Key(KeySym sym) {
    const KeyCode code = XKeysymToKeycode(display_, sym);
    if (code == 0) Fail("no key code for a key symbol");
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
  }

  void Click(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XFlush(display_);
  }

  void MovePointer(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XFlush(display_);
  }

  // Binds each Cyrillic lower-case letter to a key code of its own, as the keyboard of a
  // Russian layout would give it; the viewer then receives the letter as typed text. The codes
  // are taken from the top of the private server's map, sparing the modifiers and the keys the
  // benchmark presses itself.
  void MapLetters(const std::u16string& letters) {
    int min_code = 0, max_code = 0, per_code = 0;
    XDisplayKeycodes(display_, &min_code, &max_code);
    KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(min_code),
                                      max_code - min_code + 1, &per_code);
    XModifierKeymap* modifiers = XGetModifierMapping(display_);
    auto is_modifier = [&](int code) {
      const int n = 8 * modifiers->max_keypermod;
      return std::any_of(modifiers->modifiermap, modifiers->modifiermap + n,
                         [&](KeyCode m) { return m == code; });
    };
    const KeyCode kept[] = {XKeysymToKeycode(display_, XK_Shift_L),
                            XKeysymToKeycode(display_, XK_Down), XKeysymToKeycode(display_, XK_Up)};
    std::size_t next = 0;
    for (int code = max_code; code >= min_code && next < letters.size(); --code) {
      if (is_modifier(code) || std::find(std::begin(kept), std::end(kept), code) != std::end(kept))
        continue;
      KeySym sym = 0x1000000 | letters[next];
      std::vector<KeySym> row(static_cast<std::size_t>(per_code), sym);
      XChangeKeyboardMapping(display_, code, per_code, row.data(), 1);
      letter_syms_[letters[next]] = sym;
      ++next;
    }
    XFree(map);
    XFreeModifiermap(modifiers);
    if (next < letters.size()) Fail("not enough spare key codes for the letters");
    XSync(display_, False);
  }
  KeySym LetterSym(char16_t c) const {
    auto it = letter_syms_.find(c);
    if (it == letter_syms_.end()) Fail("a letter without a key");
    return it->second;
  }

  Window window() const { return window_; }

 private:
  Display* display_ = nullptr;
  Window window_;
  Rect article_;
  int damage_event_ = 0;
  Damage damage_ = 0;
  std::map<char16_t, KeySym> letter_syms_;
};

// One timed keystroke: from the key press to the first drawing that changed the article.
std::optional<double> TimeKey(XScreen& screen, KeySym sym, int timeout_ms) {
  const std::vector<std::uint32_t> before = screen.Article();
  const Clock::time_point start = Clock::now();
  screen.Key(sym);
  const Clock::time_point deadline = start + std::chrono::milliseconds(timeout_ms);
  while (screen.WaitForArticleDamage(deadline)) {
    if (screen.Article() != before) {
      const double ms = Ms(Clock::now() - start);
      screen.WaitQuiet(60, 2000);
      return ms;
    }
  }
  return std::nullopt;
}

struct Summary {
  std::vector<double> times;
  int misses = 0;  // keystrokes that should have changed the article and did not in time
};

double Percentile(std::vector<double> sorted, double p) {
  if (sorted.empty()) return 0;
  std::sort(sorted.begin(), sorted.end());
  const double rank = p / 100.0 * static_cast<double>(sorted.size() - 1);
  const auto lo = static_cast<std::size_t>(rank);
  const std::size_t hi = std::min(lo + 1, sorted.size() - 1);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (rank - static_cast<double>(lo));
}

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

Rect ParseRect(const char* text) {
  Rect r;
  if (std::sscanf(text, "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4 || r.w <= 0 || r.h <= 0)
    Fail(std::string("bad rectangle: ") + text);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  Window window = 0;
  Rect article;
  int entry_x = -1, entry_y = -1;
  std::filesystem::path folder;
  int letters_wanted = 200, arrows_wanted = 200, timeout_ms = 2000;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view opt = argv[i];
    const char* value = argv[i + 1];
    if (opt == "--window") {
      window = static_cast<Window>(std::strtoul(value, nullptr, 0));
    } else if (opt == "--article") {
      article = ParseRect(value);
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
  if (window == 0 || article.w == 0 || entry_x < 0 || folder.empty())
    Fail(
        "usage: --window WID --article X,Y,W,H --entry X,Y --folder DIR [--letters N] "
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

  XScreen screen(window, article);
  std::u16string alphabet;
  for (char16_t c = u'\u0430'; c <= u'\u044F'; ++c) alphabet += c;
  screen.MapLetters(alphabet);
  // The viewer reloads its key map when the server says it changed; give it the time.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  // Focus in the entry box, the pointer parked where no focus rule of the viewer reacts.
  screen.Click(entry_x, entry_y);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  screen.MovePointer(DisplayWidth(screen.display(), 0) - 5, DisplayHeight(screen.display(), 0) - 5);
  screen.Key(XK_Shift_L);  // empties the entry box; the article stays
  screen.WaitQuiet(200, 3000);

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
        screen.WaitQuiet(60, 1000);
        continue;
      }
      const std::optional<double> ms = TimeKey(screen, sym, timeout_ms);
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
    const std::optional<double> ms = TimeKey(screen, direction, timeout_ms);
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
