/*
 * Checks how SetEngineOptions merges its lite-mode flag into the QTWEBENGINE_CHROMIUM_FLAGS that
 * the user may have set.
 */
#include "gui/engine_options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QByteArray>
#include <QtGlobal>
#include <utility>

namespace lexmira {
namespace {

TEST(EngineOptionsTest, LiteModeJoinsTheUsersFlagsAndYieldsToTheirJavaScriptFlags) {
  // Other flags stay in front, with a blank between; a --js-flags of the user's own is kept as it
  // is.
  const std::pair<const char*, const char*> rows[] = {
      {nullptr, "--js-flags=--lite-mode"},
      {"", "--js-flags=--lite-mode"},
      {"--disable-logging", "--disable-logging --js-flags=--lite-mode"},
      {"--js-flags=--max-old-space-size=64", "--js-flags=--max-old-space-size=64"},
  };
  for (const auto& [before, after] : rows) {
    // Unset and empty are separate starting states.
    if (before == nullptr) {
      ::unsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    } else {
      ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", before, 1);
    }
    SetEngineOptions();
    EXPECT_EQ(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), QByteArray(after))
        << (before ? before : "(unset)");
  }
  ::unsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
}

}  // namespace
}  // namespace lexmira
