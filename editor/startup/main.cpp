#include <QApplication>

#include "mainwindow/tform1.h"
#include "startup/editorwindows.h"

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  // The title is also the caption of every error message box.
  QApplication::setApplicationName("Tarnvale game editor");

  CreateEditorWindows();
  QStringList args = QCoreApplication::arguments();
  if (!args.isEmpty()) args.removeFirst();
  Form1->FArguments = args;
  // Closing the main window ends the program, even while other windows are open.
  QObject::connect(Form1, &TForm1::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  Form1->show();
  const int rc = app.exec();
  DestroyEditorWindows();
  return rc;
}
