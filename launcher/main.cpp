/*
 * Sets up the Qt application in Fusion style, then shows the launcher window with the program's
 * arguments until the event loop ends.
 */
#include <QApplication>
#include <QStyleFactory>

#include "tform1.h"

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tarnvale"));
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  launcher::TForm1 form(QApplication::arguments());
  form.show();
  return app.exec();
}
