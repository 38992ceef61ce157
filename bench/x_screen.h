// The hands and eyes of the benchmarks that drive the real programs on an X display: keys,
// clicks and pointer moves sent with XTest, drawing watched with XDamage and read back with
// XGetImage. Shared by lexmira-whole-bench and lexmira-keystroke-repaint.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lexmira_bench {

using Clock = std::chrono::steady_clock;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Intersects(int ox, int oy, int ow, int oh) const {
    return ox < x + w && x < ox + ow && oy < y + h && y < oy + oh;
  }
};

// Each program defines it: prints the message with the program's name and exits with 1.
[[noreturn]] void Fail(const std::string& message);

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

inline void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// "X,Y,W,H" (or any four integers so written).
Rect ParseRect(const char* text);

// The p-th percentile (0-100) of the values, interpolated between neighbours.
double Percentile(std::vector<double> values, double p);

// Windows come and go while the tree is searched; a request about one that is gone is no error.
inline int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class XScreen {
 public:
  XScreen() {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) Fail("cannot open the X display");
    XSetErrorHandler(IgnoreXError);
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event_base, &error_base, &major, &minor))
      Fail("the X server has no XTest");
    if (!XDamageQueryExtension(display_, &damage_event_, &error_base))
      Fail("the X server has no XDamage");
    root_ = DefaultRootWindow(display_);
    // Drawing anywhere on the screen, the engine's own surfaces included, shows up here.
    damage_ = XDamageCreate(display_, root_, XDamageReportRawRectangles);
    pid_atom_ = XInternAtom(display_, "_NET_WM_PID", False);
    XSync(display_, False);
  }
  ~XScreen() {
    XDamageDestroy(display_, damage_);
    XCloseDisplay(display_);
  }
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  Display* display() { return display_; }

  std::vector<std::uint32_t> Pixels(const Rect& r) {
    XImage* image = XGetImage(display_, root_, r.x, r.y, static_cast<unsigned>(r.w),
                              static_cast<unsigned>(r.h), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(r.w) * r.h);
    for (int y = 0; y < r.h; ++y) {
      for (int x = 0; x < r.w; ++x) {
        pixels[static_cast<std::size_t>(y) * r.w + x] =
            static_cast<std::uint32_t>(XGetPixel(image, x, y));
      }
    }
    XDestroyImage(image);
    return pixels;
  }

  // Waits for drawing that touches r, until the deadline; false when none came.
  bool WaitForDamage(const Rect& r, Clock::time_point deadline) {
    for (;;) {
      bool touched = false;
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == damage_event_ + XDamageNotify) {
          const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(event);
          if (r.Intersects(d.area.x, d.area.y, d.area.width, d.area.height)) touched = true;
        }
      }
      if (touched) {
        XDamageSubtract(display_, damage_, None, None);
        return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 5)));
    }
  }

  // Waits until r has not been drawn for quiet_ms (bounded by bound_ms).
  void WaitQuiet(const Rect& r, int quiet_ms, int bound_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(bound_ms);
    while (Clock::now() < end) {
      if (!WaitForDamage(r, Clock::now() + std::chrono::milliseconds(quiet_ms))) return;
    }
  }

  // The viewable top-level client window of pid, with its rectangle on the screen.
  std::optional<std::pair<Window, Rect>> FindWindow(pid_t pid) { return Search(root_, pid, 0); }

  void Key(KeySym sym, unsigned modifiers_held = 0) {
    const KeyCode code = Code(sym);
    std::vector<KeyCode> held;
    if (modifiers_held & ControlMask) held.push_back(Code(XK_Control_L));
    for (KeyCode m : held) XTestFakeKeyEvent(display_, m, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    for (KeyCode m : held) XTestFakeKeyEvent(display_, m, False, CurrentTime);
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

  // Gives each letter that has no key of its own a key code from the top of the server's map,
  // as the keyboard of its layout would; the programs then receive the letter. Modifiers and
  // the keys the benchmarks press keep their codes.
  void MapLetters(const std::u32string& letters) {
    int min_code = 0, max_code = 0;
    XDisplayKeycodes(display_, &min_code, &max_code);
    XModifierKeymap* modifiers = XGetModifierMapping(display_);
    std::vector<KeyCode> kept(modifiers->modifiermap,
                              modifiers->modifiermap + 8 * modifiers->max_keypermod);
    XFreeModifiermap(modifiers);
    for (KeySym sym : {XK_Shift_L, XK_Control_L, XK_Down, XK_Up, XK_Return, XK_Escape, XK_a}) {
      kept.push_back(XKeysymToKeycode(display_, sym));
    }
    std::u32string missing;
    for (char32_t c : letters) {
      const KeySym sym = c < 0x100 ? static_cast<KeySym>(c) : 0x1000000 | c;
      const KeyCode code = XKeysymToKeycode(display_, sym);
      letter_syms_[c] = sym;
      if (code != 0) {
        kept.push_back(code);
      } else {
        missing += c;
      }
    }
    int code = max_code;
    for (char32_t c : missing) {
      while (code >= min_code && std::find(kept.begin(), kept.end(), code) != kept.end()) --code;
      if (code < min_code) Fail("not enough spare key codes for the letters");
      const KeySym sym = letter_syms_[c];
      KeySym row[2] = {sym, sym};
      XChangeKeyboardMapping(display_, code, 2, row, 1);
      --code;
    }
    XSync(display_, False);
  }

  KeySym LetterSym(char32_t c) const {
    const auto it = letter_syms_.find(c);
    if (it == letter_syms_.end()) Fail("a letter without a key");
    return it->second;
  }

 private:
  KeyCode Code(KeySym sym) {
    const KeyCode code = XKeysymToKeycode(display_, sym);
    if (code == 0) Fail("no key code for a key symbol");
    return code;
  }

  std::optional<std::pair<Window, Rect>> Search(Window w, pid_t pid, int depth) {
    if (depth > 0 && WindowPid(w) == pid) {
      XWindowAttributes a;
      if (XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable && a.width > 150 &&
          a.height > 100) {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, w, root_, 0, 0, &x, &y, &child);
        return std::make_pair(w, Rect{x, y, a.width, a.height});
      }
    }
    if (depth >= 3) return std::nullopt;
    Window root_return = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, w, &root_return, &parent, &children, &count)) return std::nullopt;
    std::optional<std::pair<Window, Rect>> found;
    for (unsigned i = 0; i < count && !found; ++i) found = Search(children[i], pid, depth + 1);
    if (children) XFree(children);
    return found;
  }

  long WindowPid(Window w) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display_, w, pid_atom_, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                           &after, &data) == Success &&
        data != nullptr) {
      if (items == 1 && format == 32) pid = *reinterpret_cast<long*>(data);
      XFree(data);
    }
    return pid;
  }

  Display* display_ = nullptr;
  Window root_ = 0;
  int damage_event_ = 0;
  Damage damage_ = 0;
  Atom pid_atom_ = None;
  std::map<char32_t, KeySym> letter_syms_;
};

// From the press of sym to the first drawing that changed the article area.
std::optional<double> TimeKey(XScreen& screen, KeySym sym, const Rect& article, int timeout_ms);

}  // namespace lexmira_bench
