// A helper of the desktop tests for the keyboard groups: xdotool locks the group that each key
// of its own needs, so it cannot show which group a program has locked.
//
//   desktop_keys group            prints the group the X server has locked (0 to 3)
//   desktop_keys lock GROUP       locks that group
//   desktop_keys press KEYSYM...  presses and releases the key of each keysym, in whatever
//                                 group is locked
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s group | press KEYSYM...\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 1;
  }
  int status = 0;
  if (std::strcmp(argv[1], "group") == 0) {
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) == Success) {
      std::printf("%d\n", state.locked_group);
    } else {
      status = 1;
    }
  } else if (std::strcmp(argv[1], "lock") == 0 && argc == 3) {
    const int group = std::atoi(argv[2]);
    if (group < 0 || group > 3 ||
        !XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned int>(group))) {
      status = 1;
    }
    XSync(display, False);
  } else if (std::strcmp(argv[1], "press") == 0) {
    for (int i = 2; i < argc; ++i) {
      const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(argv[i]));
      if (code == 0) {
        std::fprintf(stderr, "%s: no key for %s\n", argv[0], argv[i]);
        status = 1;
        break;
      }
      XTestFakeKeyEvent(display, code, True, CurrentTime);
      XTestFakeKeyEvent(display, code, False, CurrentTime);
      XSync(display, False);
      usleep(50 * 1000);  // a typist's pace
    }
  } else {
    status = 2;
  }
  XCloseDisplay(display);
  return status;
}
