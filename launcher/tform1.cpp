/*
 * Builds the launcher window: a sunken frame holds the title image and headed panels stacked top
 * to bottom, where only visible children take room, so FitHeight must run after a panel is shown
 * or hidden. Painted buttons are boxes whose tag indexes the caption and enabled arrays, and their
 * clicks end in ButtonAction, which switches panels, opens links, starts the game or closes. On
 * the first show, FormShow fixes the game folder, looks for Java, loads the options and picks the
 * start or Java panel; the first close saves the options and, unless the console window is to
 * stay, stops the wait for the game.
 */
#include "tform1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include "childwait.h"
#include "consolewindow.h"
#include "launchersettings.h"
#include "paintbutton.h"
#include "platform/registrystore.h"
#include "ptyconsole.h"
#include "titleimage.h"

namespace launcher {

namespace {
// Panels are laid inside Panel3's border and bevel: 4 px on each side, which is
// where the 8 px of the height rule go.
constexpr int Inset = 4;
// Headed panels keep their contents below the 13 px heading and its bevel line.
constexpr int HeadingHeight = 13;
// 14: heading rows 0 to 12 plus the bevel row at y = 13.
constexpr int ContentTop = HeadingHeight + 1;

// Takes 0xRRGGBB; fromRgb ignores QRgb's alpha byte, so every colour comes out opaque.
QColor Rgb(unsigned rgb) { return QColor::fromRgb(QRgb(rgb)); }

QFont LauncherFont(int pixelSize, bool bold) {
  QFont f;
  // Tahoma where it is installed; otherwise the narrow sans face closest to it.
  f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

// A heading's one-pixel top line, in the colours of a lowered bevel.
class THeadingBevel : public QWidget {
public:
  using QWidget::QWidget;
protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setPen(Rgb(LauncherColours::GoldBrown));
    p.drawLine(0, 0, width() - 1, 0);
  }
};
}  // namespace

// Sets captions and colours, builds the widgets and fixes the width; Java, the game folder and the
// stored options wait for the first show.
TForm1::TForm1(const QStringList &arguments, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), FArguments(arguments) {
  setWindowTitle(QStringLiteral("Tarnvale spoustec"));
  // Indexed by button tag, 0 to 9; tags 0 and 6 start without a caption.
  FButtonCaption = {QString(),
                    QStringLiteral("Start"),
                    QStringLiteral("Settings"),
                    QString::fromLatin1(LauncherSettings::HomePageCaption),
                    QStringLiteral("Quit"),
                    QStringLiteral("Download"),
                    QString(),
                    QStringLiteral("Found"),
                    QStringLiteral("OK"),
                    QString::fromLatin1(LauncherSettings::JavaVendorCaption)};
  FButtonEnabled.fill(true);
  // Start (tag 1) begins disabled and is painted gold.
  FButtonEnabled[1] = false;

  // Bold 11 px for the window; children use it unless they set their own font, as Label1 and
  // LinkLabel do.
  setFont(LauncherFont(11, true));
  QPalette pal = palette();
  const QColor text = Rgb(LauncherColours::LightYellow);
  pal.setColor(QPalette::WindowText, text);
  pal.setColor(QPalette::ButtonText, text);
  setPalette(pal);

  BuildWindow();

  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  // Polls the console once a second while running; closeEvent stops it.
  connect(Timer1, &QTimer::timeout, this, &TForm1::ReadInfo);
  // Created without a terminal; nothing here calls Allocate.
  ConsoleOutput = new TPtyConsole(this);

  // Width is fixed at 410; FitHeight derives the height from whichever children are showing.
  setFixedWidth(ClientWidth);
  FitHeight();
}

TForm1::~TForm1() {
  // A game still running keeps running; its waiting thread reports to nobody.
  if (FWaitThread) FWaitThread->Stop();
  // A top-level of its own (see closeEvent), yet ours.
  delete ConsoleWindow;
  ConsoleWindow = nullptr;
}

QLabel *TForm1::MakeLabel(QWidget *parent, const QString &text, int left, int top) {
  auto *l = new QLabel(text, parent);
  l->move(left, top);
  l->adjustSize();
  return l;
}

// Every box is registered in FButtons, the list ButtonsWithTag scans in creation order.
TPaintButton *TForm1::MakeButton(int tag, QWidget *parent, int left, int top, int width, int height) {
  auto *b = new TPaintButton(this, tag, parent);
  b->setGeometry(left, top, width, height);
  FButtons.push_back(b);
  return b;
}

// Panel and content widget share the inner width; the content fills what the heading leaves, so
// for height 130 it is 116 px tall at y = 14.
QWidget *TForm1::MakeHeadedPanel(const QString &heading, int height, QWidget **content) {
  auto *panel = new QWidget(Panel3);
  panel->setFixedHeight(height);
  auto *title = new QLabel(heading, panel);
  title->setGeometry(0, 0, ClientWidth - 2 * Inset, HeadingHeight);
  auto *bevel = new THeadingBevel(panel);
  bevel->setGeometry(0, HeadingHeight, ClientWidth - 2 * Inset, 1);
  *content = new QWidget(panel);
  (*content)->setGeometry(0, ContentTop, ClientWidth - 2 * Inset, height - ContentTop);
  return panel;
}

// All positions are fixed pixels inside each panel; the panels themselves are placed later by
// LayoutPanels.
void TForm1::BuildWindow() {
  const int inner = ClientWidth - 2 * Inset;
  const QColor gold = Rgb(LauncherColours::GoldBrown);
  const QColor red = Rgb(LauncherColours::Red);

  Panel3 = new QFrame(this);
  Panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel3->setLineWidth(2);

  Image1 = new TTitleImage(Panel3);
  Image1->setFixedHeight(113);
  // A release over the picture also clears any pressed box, as a release on the start panel does.
  Image1->OnMouseUp = [this] { PaintBox1MouseUp(); };

  // Start panel.
  Panel1 = new QWidget(Panel3);
  Panel1->setFixedHeight(106);
  Label1 = new QLabel(QStringLiteral("Tarnvale version - unknown              Tarnvale runner v1.0"), Panel1);
  Label1->setFont(LauncherFont(9, false));
  Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label1->setGeometry(0, 2, inner - 6, 12);
  Label2 = MakeLabel(Panel1, QStringLiteral("Java"), 8, 24);
  // Tag 6: the wide box after "Java"; clicking it opens the Java panel.
  MakeButton(6, Panel1, 40, 20, 349, 20);
  Label22 = new QLabel(Panel1);
  Label22->setGeometry(0, 44, inner, 16);
  Label22->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  QPalette redPal = Label22->palette();
  redPal.setColor(QPalette::WindowText, red);
  Label22->setPalette(redPal);
  // Start, Settings, Home page and Quit: tags 1 to 4, 96 px apart.
  MakeButton(1, Panel1, 12, 64, 90, 20);
  MakeButton(2, Panel1, 108, 64, 90, 20);
  MakeButton(3, Panel1, 204, 64, 90, 20);
  MakeButton(4, Panel1, 300, 64, 90, 20);
  // With these filters a release on the panel background or the "Java" label ends a press (see
  // eventFilter).
  Panel1->installEventFilter(this);
  Label2->installEventFilter(this);

  // Java panel.
  QWidget *c = nullptr;
  Panel7 = MakeHeadedPanel(QStringLiteral(" JAVA"), 130, &c);
  MakeLabel(c, QStringLiteral("Game Tarnvale requires JAVA to run."), 8, 8);
  MakeLabel(c, QStringLiteral("I don't have JAVA, please"), 8, 30);
  MakeButton(5, c, 168, 28, 69, 18);
  MakeLabel(c, QStringLiteral("it from Internet."), 168 + 69 + 6, 30);
  MakeLabel(c, QStringLiteral("JAVA is in directory"), 8, 52);
  Edit1 = new QComboBox(c);
  Edit1->setEditable(true);
  // Typed text never becomes a list entry; the list holds only entries added by code.
  Edit1->setInsertPolicy(QComboBox::NoInsert);
  Edit1->setFrame(false);
  Edit1->setFont(LauncherFont(11, true));
  Edit1->setGeometry(132, 48, 265, 20);
  QPalette editPal = Edit1->palette();
  editPal.setColor(QPalette::Base, Rgb(LauncherColours::LightYellow));
  editPal.setColor(QPalette::Button, Rgb(LauncherColours::LightYellow));
  editPal.setColor(QPalette::Text, Qt::black);
  editPal.setColor(QPalette::ButtonText, Qt::black);
  editPal.setColor(QPalette::WindowText, Qt::black);
  Edit1->setPalette(editPal);
  connect(Edit1, &QComboBox::editTextChanged, this, &TForm1::Edit1Change);
  Label21 = new QLabel(c);
  Label21->setGeometry(0, 72, inner, 16);
  Label21->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label21->setPalette(redPal);
  MakeButton(9, c, 54, 90, 90, 20);
  MakeButton(8, c, 156, 90, 90, 20);
  // A second Quit box (tag 4); it shares the start panel Quit's caption, state and action.
  MakeButton(4, c, 258, 90, 90, 20);
  Panel7->hide();

  // Download panel.
  Panel5 = MakeHeadedPanel(QStringLiteral(" Donwload JAVA"), 172, &c);
  MakeLabel(c, QStringLiteral("Now should open window of browser and view page "), 8, 6);
  // Shows the download address; a release on it acts as the Download button, tag 5, through
  // eventFilter.
  LinkLabel = MakeLabel(c, QString::fromLatin1(LauncherSettings::JavaDownloadUrl), 8, 22);
  LinkLabel->setFont(LauncherFont(11, false));
  // Measured again after the font change, so its width fits the non-bold text, the area a click
  // lands on.
  LinkLabel->adjustSize();
  QPalette linkPal = LinkLabel->palette();
  linkPal.setColor(QPalette::WindowText, gold);
  LinkLabel->setPalette(linkPal);
  LinkLabel->setCursor(Qt::PointingHandCursor);
  LinkLabel->installEventFilter(this);
  MakeLabel(c, QStringLiteral("Here selecte \"International version\" , agree with license "), 8, 38);
  MakeLabel(c, QStringLiteral("and download Javu from published links."), 8, 54);
  MakeLabel(c, QStringLiteral("After download, install JAVA and start again this program."), 8, 70);
  MakeLabel(c, QStringLiteral("If installation is ok, JAVA will be automaticaly detected."), 8, 86);
  MakeButton(4, c, 156, 130, 90, 20);
  Panel5->hide();

  // Execution panel.
  Panel9 = MakeHeadedPanel(QStringLiteral(" Execution"), 160, &c);
  Memo1 = new QPlainTextEdit(c);
  // Fills the content area: 160 - 14 = 146 px tall.
  Memo1->setGeometry(0, 0, inner, 160 - ContentTop);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setReadOnly(true);
  // Wrapped, so that the long closing line with the support address stays readable.
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QFont terminal;
  terminal.setFamilies({QStringLiteral("Terminal"), QStringLiteral("DejaVu Sans Mono")});
  terminal.setStyleHint(QFont::Monospace);
  terminal.setPixelSize(8);
  Memo1->setFont(terminal);
  QPalette memoPal = Memo1->palette();
  memoPal.setColor(QPalette::Base, Qt::black);
  memoPal.setColor(QPalette::Text, Rgb(LauncherColours::LightYellow));
  Memo1->setPalette(memoPal);
  Memo1->setPlainText(QStringLiteral("JAVA RUNNER"));
  Panel9->hide();

  // Settings panel.
  Panel4 = MakeHeadedPanel(QStringLiteral(" Settings"), 82, &c);
  CheckBox1 = new QCheckBox(QStringLiteral("I have troubles, show me the console to report problem"), c);
  CheckBox1->move(8, 8);
  // "&&": a single "&" would mark a shortcut letter instead of showing itself.
  CheckBox2 = new QCheckBox(QStringLiteral("Disable sound effects && music"), c);
  CheckBox2->move(8, 28);
  CheckBox4 = new QCheckBox(QStringLiteral("DEBUG mode - for developers (disable valid end of game) "), c);
  CheckBox4->move(8, 47);
  // Sized to their captions, which sets each box's clickable width.
  for (QCheckBox *b : {CheckBox1, CheckBox2, CheckBox4}) b->adjustSize();

  // Outside the stacked panels, below anything the window ever shows; the option
  // is set through the registry, yet the box still counts in the height.
  CheckBox3 = new QCheckBox(QStringLiteral("Full screen (experimental, requires  JRE >= 1.4 )"), Panel3);
  CheckBox3->adjustSize();
  CheckBox3->setGeometry(8, 792, CheckBox3->width(), 17);
  // 17 px, the amount FitHeight adds for it while it is not hidden.
  CheckBox3->setFixedHeight(17);
}

// Top-to-bottom order of the column; LayoutPanels and FitHeight both walk it.
std::vector<QWidget *> TForm1::StackedChildren() const {
  return {Image1, Panel1, Panel7, Panel5, Panel9, Panel4};
}

// Stacks visible children from y = 4, each directly under the last; hidden ones take no room. With
// the image (113) shown, the start panel lands at y = 117.
void TForm1::LayoutPanels() {
  int y = Inset;
  for (QWidget *w : StackedChildren()) {
    if (w->isHidden()) continue;
    w->setGeometry(Inset, y, ClientWidth - 2 * Inset, w->height());
    y += w->height();
  }
}

// 8 px of insets, the visible stacked children and CheckBox3: image and start panel alone give 8 +
// 113 + 106 + 17 = 244.
void TForm1::FitHeight() {
  int height = 8;
  for (QWidget *w : StackedChildren())
    if (!w->isHidden()) height += w->height();
  if (!CheckBox3->isHidden()) height += CheckBox3->height();
  setFixedSize(ClientWidth, height);
  Panel3->setGeometry(0, 0, ClientWidth, height);
  LayoutPanels();
}

// Stores the Java folder and the four option boxes in section "zq7run"; closeEvent calls it on the
// first close.
void TForm1::SaveSettings() {
  RegistryStore reg;
  const QString s = QString::fromLatin1(LauncherRegistry::Section);
  reg.WriteString(s, LauncherRegistry::JavaPath, JavaPath);
  reg.WriteBool(s, LauncherRegistry::Console, CheckBox1->isChecked());
  reg.WriteBool(s, LauncherRegistry::NoSound, CheckBox2->isChecked());
  reg.WriteBool(s, LauncherRegistry::FullScreen, CheckBox3->isChecked());
  reg.WriteBool(s, LauncherRegistry::Debug, CheckBox4->isChecked());
}

// After handing the address to the desktop, brings the launcher back to the front.
void TForm1::OpenLink(const QString &address) {
  QDesktopServices::openUrl(QUrl(address));
  raise();
  activateWindow();
}

void TForm1::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // FormShow runs on the first show only; later shows skip it.
  if (FShown) return;
  FShown = true;
  FormShow();
}

void TForm1::FormShow() {
  // 1. The game folder: the first argument, else the program's own folder.
  const QString folder = FArguments.size() > 1 ? FArguments.at(1) : QCoreApplication::applicationDirPath();
  GameFolder = QDir(folder).absolutePath();
  if (!GameFolder.endsWith('/')) GameFolder += '/';
  // From here on, relative paths resolve inside the game folder.
  QDir::setCurrent(GameFolder);

  // 2. Java.
  DetectJava();
  // After DetectJava, so a saved folder that still holds bin/java can replace the detected one.
  ChooseSavedJavaPath();

  // 3. The options, defaulting to the boxes' current states.
  {
    RegistryStore reg;
    const QString s = QString::fromLatin1(LauncherRegistry::Section);
    CheckBox1->setChecked(reg.ReadBool(s, LauncherRegistry::Console, CheckBox1->isChecked()));
    CheckBox2->setChecked(reg.ReadBool(s, LauncherRegistry::NoSound, CheckBox2->isChecked()));
    CheckBox3->setChecked(reg.ReadBool(s, LauncherRegistry::FullScreen, CheckBox3->isChecked()));
    CheckBox4->setChecked(reg.ReadBool(s, LauncherRegistry::Debug, CheckBox4->isChecked()));
  }

  // 4. Black background.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setAutoFillBackground(true);

  // 5. Start panel, or the Java panel when no runtime is there.
  if (CheckJava()) {
    FitHeight();
  } else {
    // Tag 6 shows the Java panel with JavaPath in its box; when the list has entries, its popup
    // opens once control returns to the event loop.
    ButtonAction(6);
    if (Edit1->count() > 0) QTimer::singleShot(0, Edit1, &QComboBox::showPopup);
  }

  if (QScreen *screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Centres the window on the primary screen's free area; both branches have already set the
    // height.
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

void TForm1::closeEvent(QCloseEvent *e) {
  // A later close is still accepted but saves and stops nothing again.
  if (!FClosed) {
    FClosed = true;
    SaveSettings();
    Timer1->stop();
    // A console the player asked to see shows the game, not the launcher: it stays
    // on screen, and keeps the program running, until the game ends; that is where
    // the troubles after the start show up. Otherwise the game goes on unwatched.
    const bool consoleStays =
        ConsoleWindow && ConsoleWindow->isVisible() && FWaitThread && ConsoleOutput->Allocated();
    if (!consoleStays) {
      if (FWaitThread) FWaitThread->Stop();
      if (ConsoleWindow) ConsoleWindow->hide();
    }
  }
  e->accept();
}

// A release of any mouse button counts here; the event is passed on, not consumed.
bool TForm1::eventFilter(QObject *watched, QEvent *e) {
  if (e->type() == QEvent::MouseButtonRelease) {
    if (watched == Panel1 || watched == Label2) PaintBox1MouseUp();
    if (watched == LinkLabel) ButtonAction(5);
  }
  return QWidget::eventFilter(watched, e);
}

// A linear scan of FButtons; an unused tag gives an empty list.
std::vector<TPaintButton *> TForm1::ButtonsWithTag(int tag) const {
  std::vector<TPaintButton *> out;
  for (TPaintButton *b : FButtons)
    if (b->Tag() == tag) out.push_back(b);
  return out;
}

// Several boxes can share a tag, such as the two Quit boxes, so each one is redrawn.
void TForm1::RepaintButton(int tag) {
  for (TPaintButton *b : ButtonsWithTag(tag)) b->update();
}

void TForm1::PaintBox1Paint(TPaintButton *box) {
  const int tag = box->Tag();
  // `tag` indexes both ten-entry arrays, so it must be 0 to 9.
  const bool enabled = FButtonEnabled[size_t(tag)];
  const QColor light = Rgb(LauncherColours::LightYellow);
  const QColor gold = Rgb(LauncherColours::GoldBrown);
  QPainter p(box);
  // The frame is light only on the pressed box of an enabled tag; a disabled one stays gold even
  // while held.
  p.setPen(box == FPressedButton && enabled ? light : gold);
  p.setBrush(Qt::NoBrush);
  p.drawRect(0, 0, box->width() - 1, box->height() - 1);
  p.setPen(enabled ? light : gold);
  p.setFont(font());
  // Caption top at (height - 14) / 2: 3 px down in a 20 px box, 2 px in an 18 px one.
  const int y = (box->height() - 14) / 2;
  p.drawText(QRect(0, y, box->width(), box->height() - y), Qt::AlignHCenter | Qt::AlignTop,
             FButtonCaption[size_t(tag)]);
}

void TForm1::PaintBox1MouseDown(TPaintButton *box) {
  FPressedButton = box;
  box->update();
}

// Runs on releases away from any box too, so no box stays drawn pressed.
void TForm1::PaintBox1MouseUp() {
  TPaintButton *was = FPressedButton;
  FPressedButton = nullptr;
  if (was) was->update();
}

void TForm1::PaintBox1Click(TPaintButton *box) { ButtonAction(box->Tag()); }

void TForm1::ButtonAction(int tag) {
  switch (tag) {
    case 1:
      StartGame();
      break;
    case 2:
      Panel4->setVisible(Panel4->isHidden());
      RepaintButton(2);
      FitHeight();
      break;
    case 3:
      OpenLink(QString::fromLatin1(LauncherSettings::HomePageUrl));
      break;
    case 4:
      close();
      break;
    case 5:
      OpenLink(QString::fromLatin1(LauncherSettings::JavaDownloadUrl));
      // The download instructions take the Java panel's place.
      Panel7->hide();
      Panel5->show();
      FitHeight();
      break;
    case 6:
      // JavaPath goes into the box first; setEditText fires Edit1Change when the text differs.
      Edit1->setEditText(JavaPath);
      Panel7->show();
      // Only the image and the Java panel remain in the column.
      Panel1->hide();
      Panel4->hide();
      FitHeight();
      break;
    case 8:
      // The typed folder becomes JavaPath before the check; on failure the Java panel stays up.
      JavaPath = Edit1->currentText();
      if (CheckJava()) {
        Panel1->show();
        Panel7->hide();
        FitHeight();
      }
      break;
    case 9:
      OpenLink(QString::fromLatin1(LauncherSettings::JavaVendorUrl));
      break;
    // Tags 0 and 7, and any other value, do nothing.
    default:
      break;
  }
}

}  // namespace launcher
