// The one main of every Qt test binary: one application object for all its tests, made before
// any widget or web view, on the offscreen platform unless the environment names another.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QtGlobal>

#include "gui/application.h"
#include "gui/article_scheme.h"

#ifndef _WIN32
#include <unistd.h>
#endif

int main(int argc, char** argv) {
  // Test discovery runs the binary without the test's environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifndef _WIN32
  // The engine's sandbox refuses to start as root.
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // the engine asks for it first
  lexmira::RegisterArticleScheme();
  testing::InitGoogleTest(&argc, argv);
  lexmira::Application app(argc, argv);
  return RUN_ALL_TESTS();
}
