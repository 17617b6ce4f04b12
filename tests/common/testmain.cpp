#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every test program runs with a QApplication on the offscreen platform, so that
// widget tests and QImage painting work without a display.
int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // What the programs keep in the user's folders (autosaves, session locks)
  // stays in a folder of the test run's own.
  QTemporaryDir home;
  qputenv("XDG_STATE_HOME", (home.path() + "/state").toLocal8Bit());
  qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName("zq7tests");
  return RUN_ALL_TESTS();
}
