/*
 * Checks how the program picks between OpenGL and software drawing, in three steps: the display's
 * facts are gathered from the environment, a choice is made from those facts alone, and the choice
 * is applied to Qt. The choice is tested on hand-built facts, so it needs no real display. The
 * other two steps work on environment variables and Qt settings shared by the whole process, so
 * each test first sets or clears the variables it depends on.
 */
#include "gui/rendering.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QQuickWindow>
#include <QtGlobal>
#include <string>

namespace lexmira {
namespace {

struct RenderingRow {
  const char* name;
  DisplayFacts facts;
  Rendering expected;
};

// The baseline is a reachable X display with nothing forced or chosen, so a case changes only the
// fact it is about.
DisplayFacts X(bool direct, bool render_node) {
  DisplayFacts facts;
  facts.platform = "xcb";
  facts.x_connected = true;
  facts.x_direct = direct;
  facts.render_node = render_node;
  return facts;
}

TEST(RenderingTest, SoftwareOnlyWhereTheXDisplayCannotUseAGpu) {
  DisplayFacts forced = X(true, true);
  forced.software_forced = true;
  // X(false, false) alone gives software, so the OpenGL expected here can come only from
  // toolkit_choice.
  DisplayFacts chosen = X(false, false);
  chosen.toolkit_choice = true;
  DisplayFacts unreachable = X(false, false);
  unreachable.x_connected = false;
  DisplayFacts offscreen;
  offscreen.platform = "offscreen";
  DisplayFacts wayland;
  wayland.platform = "wayland";
  DisplayFacts windows;  // no platform named: Windows and macOS choose their own
  const RenderingRow rows[] = {
      {"a GPU and direct rendering", X(true, true), Rendering::kOpenGl},
      {"a virtual display (no DRI)", X(false, true), Rendering::kSoftware},
      {"no GPU", X(true, false), Rendering::kSoftware},
      {"no GPU, no DRI", X(false, false), Rendering::kSoftware},
      {"a rasteriser forced", forced, Rendering::kSoftware},
      {"the user chose for the toolkit", chosen, Rendering::kOpenGl},
      {"no X display", unreachable, Rendering::kOpenGl},
      {"offscreen", offscreen, Rendering::kOpenGl},
      {"wayland", wayland, Rendering::kOpenGl},
      {"no platform named", windows, Rendering::kOpenGl},
  };
  for (const auto& row : rows) EXPECT_EQ(ChooseRendering(row.facts), row.expected) << row.name;
}

TEST(RenderingTest, ProbeReadsThePlatformAndTheUsersChoices) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::unsetenv("QT_QUICK_BACKEND");
  ::unsetenv("QSG_RHI_BACKEND");
  ::unsetenv("QT_XCB_GL_INTEGRATION");
  ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  DisplayFacts facts = ProbeDisplay();
  EXPECT_EQ(facts.platform, "offscreen");
  EXPECT_TRUE(facts.software_forced);
  EXPECT_FALSE(facts.toolkit_choice);
  EXPECT_FALSE(facts.x_connected);  // no X connection is tried for another platform

  ::setenv("LIBGL_ALWAYS_SOFTWARE", "0", 1);
  ::setenv("QT_QUICK_BACKEND", "software", 1);
  facts = ProbeDisplay();
  // The value counts, not mere presence: LIBGL_ALWAYS_SOFTWARE is still set, but to 0.
  EXPECT_FALSE(facts.software_forced);
  EXPECT_TRUE(facts.toolkit_choice);
  ::unsetenv("QT_QUICK_BACKEND");
  ::unsetenv("LIBGL_ALWAYS_SOFTWARE");
}

TEST(RenderingTest, SoftwareSwitchesTheSceneGraphAndLeavesOpenGlUnloaded) {
  ::unsetenv("QT_XCB_GL_INTEGRATION");
  // OpenGL goes first because the software call below leaves its backend and variable set in the
  // process.
  UseRendering(Rendering::kOpenGl);
  EXPECT_FALSE(qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"));
  EXPECT_NE(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));

  UseRendering(Rendering::kSoftware);
  EXPECT_EQ(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
  EXPECT_EQ(qgetenv("QT_XCB_GL_INTEGRATION"), "none");
}

}  // namespace
}  // namespace lexmira
