#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Tarnvale game editor");
  QMainWindow w;
  w.setWindowTitle("Tarnvale Game Editor - v0.9");
  w.show();
  return app.exec();
}
