// One QApplication for the whole test binary; the web engine needs it before any view exists.
#include <gtest/gtest.h>

#include <QApplication>

#ifndef _WIN32
#include <unistd.h>
#endif

int main(int argc, char** argv) {
#ifndef _WIN32
  // The engine's sandbox refuses to start as root.
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
  // Test discovery runs the binary without the test's environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  testing::InitGoogleTest(&argc, argv);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // the engine asks for it first
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
