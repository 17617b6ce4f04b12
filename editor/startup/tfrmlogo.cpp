/*
 * Builds a borderless, fixed-size splash window that doubles as the about box. The constructor
 * lays out a pale green panel holding the logo, the about text, a status line and an "Ok" button.
 * ShowStatus updates the status line and paints it at once while loading holds the event loop.
 * ShowAbout sets FAboutMode and runs the window modally; setVisible reads that flag on each
 * showing to choose between the button and the status line, then centres the window. A click on
 * the logo ends the window through eventFilter.
 */
#include "tfrmlogo.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "zq7version.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this free function; the
// constructor calls it so that ":/images/logo.svg" resolves.
static void InitEditorResources() { Q_INIT_RESOURCE(editor); }

// Shared by the panel background and the memo's disabled base colour, so the memo shows no box of
// its own.
static const QColor kPaleGreen(0xdc, 0xf2, 0xd4);

TfrmLogo::TfrmLogo(QWidget *parent) : QDialog(parent) {
  InitEditorResources();
  setObjectName("frmLogo");
  setWindowTitle("Tarnvale Game Editor - v0.9");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setFixedSize(526, 279);

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setGeometry(0, 0, 526, 279);
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFrameShadow(QFrame::Raised);
  Panel1->setLineWidth(2);
  QPalette pal = Panel1->palette();
  pal.setColor(QPalette::Window, kPaleGreen);
  Panel1->setPalette(pal);
  Panel1->setAutoFillBackground(true);

  Image1 = new QLabel(Panel1);
  Image1->setObjectName("Image1");
  Image1->setGeometry(8, 8, 510, 150);
  Image1->setPixmap(QPixmap(":/images/logo.svg"));
  Image1->setCursor(Qt::PointingHandCursor);
  // Mouse events on the logo reach eventFilter below; QLabel has no click signal.
  Image1->installEventFilter(this);

  Memo1 = new QPlainTextEdit(Panel1);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(8, 164, 510, 74);
  Memo1->setReadOnly(true);
  // A disabled widget takes no focus or caret, but it paints with the Disabled palette group,
  // which is why that group is recoloured below.
  Memo1->setEnabled(false);
  Memo1->setFrameShape(QFrame::NoFrame);
  // ZQ7_VERSION must expand to a string literal, since it is joined to its neighbours at compile
  // time.
  Memo1->setPlainText(
      "Tarnvale Game Editor, version " ZQ7_VERSION "\n"
      "The data editor of Tarnvale, a tile-based dungeon role-playing game: shared element "
      "library, levels, parameters and ZQ7Lang event scripts of every project.\n"
      "Made by the Tarnvale team for the designers of the game.");
  QPalette mp = Memo1->palette();
  // Disabled, yet meant to be read: keep the text dark on the green panel.
  mp.setColor(QPalette::Disabled, QPalette::Base, kPaleGreen);
  mp.setColor(QPalette::Disabled, QPalette::Text, QColor(0x24, 0x3a, 0x28));
  Memo1->setPalette(mp);

  Label1 = new QLabel("Initializing ...", Panel1);
  Label1->setObjectName("Label1");
  Label1->setGeometry(10, 248, 506, 22);
  // Plain text, so a status passed to ShowStatus is never read as rich text.
  Label1->setTextFormat(Qt::PlainText);
  QFont bold = Label1->font();
  bold.setBold(true);
  Label1->setFont(bold);

  BitBtn1 = new QPushButton("Ok", Panel1);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setGeometry(436, 244, 82, 27);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmLogo::SetStayOnTop(bool onTop) {
  // Qt hides a visible window when its flags change, so the new flag shows from the next showing
  // on.
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

void TfrmLogo::ShowStatus(const QString &text) {
  Label1->setText("Loding & initializing " + text);
  // While hidden, only the text changes; the label shows it on the next showing.
  if (!isVisible()) return;
  // repaint() paints synchronously, unlike update(), which would wait for the event loop.
  repaint();
  // Loading keeps the event loop waiting; let the window system see the change.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmLogo::ShowAbout() {
  // exec() shows the window, and setVisible reads and clears this flag on that showing.
  FAboutMode = true;
  exec();
}

void TfrmLogo::setVisible(bool visible) {
  // Only a hidden-to-shown change picks the look, so a repeated show does not reset it.
  if (visible && !isVisible()) {
    // Every showing picks its look, then falls back to the progress look.
    BitBtn1->setVisible(FAboutMode);
    Label1->setVisible(!FAboutMode);
    FAboutMode = false;
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
      const QRect r = s->availableGeometry();
      // Centred on the available area: on a 1920x1040 area at (0,0) the window goes to
      // ((1920-526)/2, (1040-279)/2) = (697, 380).
      move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
  }
  QDialog::setVisible(visible);
}

bool TfrmLogo::eventFilter(QObject *o, QEvent *e) {
  if (o == Image1 && e->type() == QEvent::MouseButtonRelease) {
    // reject() gives exec() a different result from "Ok", which accepts; returning true keeps the
    // label from handling the release.
    reject();
    return true;
  }
  return QDialog::eventFilter(o, e);
}
