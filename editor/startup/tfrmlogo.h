#pragma once
#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// Splash and about window. Shown non-modally it reports loading progress in its
// status line; shown modally after ShowAbout it is the about box with an "Ok"
// button. Borderless, on top of other windows unless "/DEVELOP" was given.
class TfrmLogo : public QDialog {
  Q_OBJECT
public:
  explicit TfrmLogo(QWidget *parent = nullptr);

  QFrame *Panel1 = nullptr;          // the pale green panel filling the window
  QLabel *Image1 = nullptr;          // logo; a click closes the window
  QPlainTextEdit *Memo1 = nullptr;   // about text, read-only and disabled
  QLabel *Label1 = nullptr;          // status line (progress look)
  QPushButton *BitBtn1 = nullptr;    // "Ok" (about look)

  // Selects the about look for the next showing; reset on every showing.
  bool FAboutMode = false;

  // Sets the status line and repaints at once, since loading goes on in the
  // same thread without returning to the event loop.
  void ShowStatus(const QString &text);
  // The about box, modal.
  void ShowAbout();
  // "/DEVELOP" makes the splash an ordinary window.
  void SetStayOnTop(bool onTop);

  void setVisible(bool visible) override;

protected:
  bool eventFilter(QObject *o, QEvent *e) override;
};
