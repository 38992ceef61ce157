// How the window that holds the web view is drawn. Where OpenGL could only be a software
// rasteriser (a virtual or remote X display, no GPU), the scene graph draws in software and no
// OpenGL driver is loaded at all: compositing the window through software OpenGL cost most of
// the CPU of a lookup, a repaint of the whole window at every blink of the caret, and a tenth
// of a second at start-up. Where a GPU exists, the OpenGL path stays.
#pragma once

#include <string>

namespace lexmira {

// What can be told about the display without loading an OpenGL driver.
struct DisplayFacts {
  std::string platform;          // the toolkit's platform plugin: "xcb", "wayland", "offscreen"...
  bool software_forced = false;  // LIBGL_ALWAYS_SOFTWARE asks the driver for a rasteriser
  bool toolkit_choice = false;   // the user chose the scene graph or the GL integration already
  bool x_connected = false;      // the X display could be reached
  bool x_direct = false;         // it offers direct rendering (DRI3 or DRI2)
  bool render_node = false;      // a GPU render node (/dev/dri/renderD*) exists
};

enum class Rendering { kOpenGl, kSoftware };

// Software only on an X display where a GPU cannot be used: no direct rendering, no render node
// or a rasteriser forced. Elsewhere, and when the user chose for the toolkit, nothing changes.
Rendering ChooseRendering(const DisplayFacts& facts);

// Looks at the environment, /dev/dri and (on X) the server's extensions: a few milliseconds.
DisplayFacts ProbeDisplay();

// Applies the choice; must run before the application object is made.
void UseRendering(Rendering rendering);

}  // namespace lexmira
