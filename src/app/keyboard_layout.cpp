#include "app/keyboard_layout.h"

#include <QGuiApplication>

#ifdef _WIN32
#include <windows.h>
#elif defined(LEXMIRA_HAVE_XKB) && QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
// After every Qt header: Xlib's macros (None, Bool, Status...) clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#define LEXMIRA_LOCK_XKB_GROUP 1
#endif

namespace lexmira {

namespace {

// XKB keeps at most four groups.
constexpr int kMaxGroups = 4;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

#ifdef LEXMIRA_LOCK_XKB_GROUP

// The layout list of the root window's _XKB_RULES_NAMES (rules, model, layouts, variants and
// options, each ended by a NUL), if the server has it.
std::optional<std::string> RulesLayouts(Display* display) {
  const Atom property = XInternAtom(display, "_XKB_RULES_NAMES", True);
  if (property == 0) return std::nullopt;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1024, False, XA_STRING,
                         &type, &format, &count, &after, &data) != Success ||
      data == nullptr) {
    return std::nullopt;
  }
  const std::string all(reinterpret_cast<const char*>(data), count);
  XFree(data);
  std::size_t begin = 0;
  for (int field = 0; field < 2; ++field) {
    begin = all.find('\0', begin);
    if (begin == std::string::npos) return std::nullopt;
    ++begin;
  }
  return all.substr(begin, all.find('\0', begin) - begin);
}

std::vector<std::string> GroupNames(Display* display) {
  std::vector<std::string> names;
  XkbDescPtr keyboard = XkbAllocKeyboard();
  if (keyboard == nullptr) return names;
  if (XkbGetNames(display, XkbGroupNamesMask, keyboard) == Success && keyboard->names != nullptr) {
    for (int group = 0; group < XkbNumKbdGroups; ++group) {
      const Atom atom = keyboard->names->groups[group];
      char* name = atom != 0 ? XGetAtomName(display, atom) : nullptr;
      names.emplace_back(name != nullptr ? name : "");
      if (name != nullptr) XFree(name);
    }
  }
  XkbFreeKeyboard(keyboard, 0, True);
  return names;
}

#endif

}  // namespace

std::optional<int> RussianGroupOfLayouts(std::string_view layouts) {
  int group = 0;
  while (group < kMaxGroups) {
    const std::size_t comma = layouts.find(',');
    if (Trimmed(layouts.substr(0, comma)) == "ru") return group;
    if (comma == std::string_view::npos) break;
    layouts.remove_prefix(comma + 1);
    ++group;
  }
  return std::nullopt;
}

std::optional<int> RussianGroupOfNames(const std::vector<std::string>& names) {
  for (int group = 0; group < kMaxGroups && group < static_cast<int>(names.size()); ++group) {
    const std::string_view name = names[group];
    if (name == "Russian" || name.starts_with("Russian (")) return group;
  }
  return std::nullopt;
}

void ActivateRussianLayout() {
#ifdef _WIN32
  LoadKeyboardLayoutW(L"00000419", KLF_ACTIVATE);
#elif defined(LEXMIRA_LOCK_XKB_GROUP)
  // The toolkit's own connection to the X server; another platform (Wayland, offscreen) has
  // none.
  auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 != nullptr ? x11->display() : nullptr;
  if (display == nullptr) return;
  const std::optional<std::string> layouts = RulesLayouts(display);
  const std::optional<int> group =
      layouts ? RussianGroupOfLayouts(*layouts) : RussianGroupOfNames(GroupNames(display));
  if (!group) return;
  XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned int>(*group));
  XFlush(display);
#endif
}

}  // namespace lexmira
