/*
 * Picks between OpenGL and software drawing for the Qt Quick scene graph. ProbeDisplay gathers
 * facts from the environment, the device directory and the X server; ChooseRendering decides from
 * those facts alone, and UseRendering applies the result. The probe has to come before
 * UseRendering, which sets a variable that the probe reads as a choice already made.
 */
#include "gui/rendering.h"

#include <QByteArray>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtGlobal>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifdef LEXMIRA_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace lexmira {

namespace {

bool EnvSet(const char* name) { return qEnvironmentVariableIsSet(name); }

bool HasRenderNode() {
  std::error_code ec;
  // With the error code passed, a missing directory gives an empty loop and the answer false
  // instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    // A prefix test: renderD128 matches, card0 does not.
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

#ifdef LEXMIRA_HAVE_XCB
// Connects to the display the toolkit will use and asks for DRI3 and DRI2 in one round trip.
void ProbeX(DisplayFacts& facts) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) == 0) {
    facts.x_connected = true;
    const xcb_query_extension_cookie_t cookies[] = {
        xcb_query_extension(connection, 4, "DRI3"),
        xcb_query_extension(connection, 4, "DRI2"),
    };
    for (const auto& cookie : cookies) {
      xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, cookie, nullptr);
      // The reply is null if the request failed, which counts as no extension; either of the two
      // is enough.
      if (reply != nullptr && reply->present) facts.x_direct = true;
      std::free(reply);
    }
  }
  // Needed after a failed connect too: xcb_connect returns an object that must be released even
  // then.
  xcb_disconnect(connection);
}
#else
void ProbeX(DisplayFacts&) {}
#endif

}  // namespace

Rendering ChooseRendering(const DisplayFacts& facts) {
  // These cases come first because the remaining facts mean nothing in them: ProbeDisplay leaves
  // render_node and x_direct false when it does not look.
  if (facts.toolkit_choice || facts.platform != "xcb" || !facts.x_connected) {
    return Rendering::kOpenGl;
  }
  if (facts.software_forced || !facts.x_direct || !facts.render_node) return Rendering::kSoftware;
  return Rendering::kOpenGl;
}

DisplayFacts ProbeDisplay() {
  DisplayFacts facts;
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
  // With no choice made, the toolkit takes X11 here.
  facts.platform = platform.isEmpty() ? "xcb" : platform.toStdString();
#else
  facts.platform = platform.toStdString();
#endif
  const QByteArray forced = qgetenv("LIBGL_ALWAYS_SOFTWARE");
  // Only an empty value, "0" and "false" in exactly this spelling count as off; "no" counts as
  // forced.
  facts.software_forced = !forced.isEmpty() && forced != "0" && forced != "false";
  facts.toolkit_choice =
      EnvSet("QT_QUICK_BACKEND") || EnvSet("QSG_RHI_BACKEND") || EnvSet("QT_XCB_GL_INTEGRATION");
  if (facts.platform == "xcb" && !facts.toolkit_choice) {
    facts.render_node = HasRenderNode();
    ProbeX(facts);
  }
  return facts;
}

void UseRendering(Rendering rendering) {
  if (rendering != Rendering::kSoftware) return;
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  // Nothing else in the program draws with OpenGL: the driver is not even loaded.
  qputenv("QT_XCB_GL_INTEGRATION", "none");
}

}  // namespace lexmira
