/*
 * Adds V8's lite mode to the environment variable from which Qt WebEngine takes its Chromium
 * flags, after any already there.
 */
#include "gui/engine_options.h"

#include <QByteArray>
#include <QtGlobal>

namespace lexmira {

void SetEngineOptions() {
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (flags.contains("--js-flags")) return;
  if (!flags.isEmpty()) flags += ' ';
  flags += "--js-flags=--lite-mode";
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

}  // namespace lexmira
