#include "tfrmselectproject.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "defs/startupglobals.h"
#include "platform/dialogservice.h"
#include "platform/dirlisting.h"
#include "platform/registrystore.h"
#include "platform/textutil.h"

TfrmSelectProject::TfrmSelectProject(QWidget *parent) : QDialog(parent) {
  setObjectName("frmSelectProject");
  setWindowTitle("Select project");
  // Fixed single border: system menu and minimise box only.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);

  Label1 = new QLabel("Game dir : ", this);
  Label1->setObjectName("Label1");
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  BitBtn1 = new QPushButton("&Open", this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setAutoDefault(false);
  BitBtn5 = new QPushButton("&Browse...", this);
  BitBtn5->setObjectName("BitBtn5");
  BitBtn5->setAutoDefault(false);
  BitBtn5->setAccessibleName("Browse for the game folder");
  BitBtn5->setToolTip("Choose the game's main folder (the one holding data) in a folder chooser");
  // Both buttons as narrow as their captions, so the folder box keeps its room.
  for (QPushButton *b : {BitBtn1, BitBtn5})
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(QString(b->text()).remove('&')) + 18);
  // The box shows the end of a long folder; the whole of it is in the tip.
  connect(Edit1, &QLineEdit::textChanged, Edit1, [this](const QString &text) { Edit1->setToolTip(text); });
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  BitBtn2 = new QPushButton("Ok", this);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setDefault(true);
  BitBtn4 = new QPushButton("New", this);
  BitBtn4->setObjectName("BitBtn4");
  BitBtn4->setAutoDefault(false);
  BitBtn3 = new QPushButton("Exit", this);
  BitBtn3->setObjectName("BitBtn3");
  BitBtn3->setAutoDefault(false);
  BitBtn2->setEnabled(false);
  BitBtn4->setEnabled(false);
  Label2 = new QLabel(this);
  Label2->setObjectName("Label2");
  Label2->setWordWrap(true);
  Label2->setForegroundRole(QPalette::PlaceholderText);
  Label2->hide();

  auto *top = new QHBoxLayout;
  top->addWidget(Label1);
  top->addWidget(Edit1, 1);
  top->addWidget(BitBtn1);
  top->addWidget(BitBtn5);
  auto *bottom = new QHBoxLayout;
  bottom->addWidget(BitBtn2);
  bottom->addWidget(BitBtn4);
  bottom->addStretch(1);
  bottom->addWidget(BitBtn3);
  auto *lay = new QVBoxLayout(this);
  lay->setContentsMargins(6, 6, 6, 6);
  lay->addLayout(top);
  lay->addWidget(ListBox1, 1);
  lay->addWidget(Label2);
  lay->addLayout(bottom);

  connect(BitBtn1, &QPushButton::clicked, this, &TfrmSelectProject::BitBtn1Click);
  connect(BitBtn5, &QPushButton::clicked, this, &TfrmSelectProject::BitBtn5Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TfrmSelectProject::BitBtn2Click);
  connect(BitBtn4, &QPushButton::clicked, this, &TfrmSelectProject::BitBtn4Click);
  connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TfrmSelectProject::ListBox1Click);
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TfrmSelectProject::ListBox1DblClick);
  // Enter in the folder box lists that folder rather than pressing "Ok".
  connect(Edit1, &QLineEdit::returnPressed, this, &TfrmSelectProject::BitBtn1Click);

  setFixedSize(341, 288);
}

void TfrmSelectProject::showEvent(QShowEvent *e) {
  if (const QScreen *s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
  QDialog::showEvent(e);
  // Once the dialog is on screen, so that an error box comes in front of it.
  QTimer::singleShot(0, this, &TfrmSelectProject::FormShow);
}

void TfrmSelectProject::FormShow() {
  if (Edit1->text().isEmpty()) {
    // The editor's own last choice wins over the launcher's; the kit's sample game
    // (else the program folder) is proposed when neither exists.
    RegistryStore reg;
    QString proposal = SampleGameFolder();
    if (proposal.isEmpty()) proposal = ProgramDir();
    const QString launcherDir = reg.ReadString("zq7run", "gameDir", proposal);
    Edit1->setText(reg.ReadString("zq7editor", "gameDir", launcherDir));
  }
  OpenGameFolder(false);
}

void TfrmSelectProject::BitBtn1Click() { OpenGameFolder(true); }

void TfrmSelectProject::OpenGameFolder(bool reportInBox) {
  ListBox1->clear();
  BitBtn4->setEnabled(false);
  BitBtn2->setEnabled(false);
  Label2->hide();
  Edit1->setText(IncludeTrailing(Edit1->text(), QChar('/')));
  FGameDir = Edit1->text();
  if (!QDir(FGameDir + "data").exists()) {
    const QString text = FGameDir + " is not main game folder!";
    if (reportInBox) {
      DialogService::instance().ShowError(this, text);
    } else {
      Label2->setText(text + " Choose the folder that holds data and the projects.");
      Label2->show();
    }
    return;
  }
  BitBtn4->setEnabled(true);
  // Plain files ending in ".game" are listed too: only hidden and system entries
  // are left out.
  // The ending matches in any letter case; the entry keeps its name on disk so
  // that "Ok" opens that very folder ("Quest.GAME", not "Quest.game").
  for (const DirEntry &e : FindEntries(FGameDir, "*.game", FileAttr::Directory)) {
    auto *item = new QListWidgetItem(e.name.left(e.name.size() - 5), ListBox1);
    item->setData(Qt::UserRole, e.name);
  }
}

void TfrmSelectProject::BitBtn5Click() {
  QString start = Edit1->text();
  if (!QFileInfo(start).isDir()) start = QDir::homePath();
  const QString folder = DialogService::instance().ExistingDirectory(this, "Game folder", start);
  if (folder.isEmpty()) return;
  Edit1->setText(folder);
  OpenGameFolder(true);
}

void TfrmSelectProject::ListBox1Click() {
  BitBtn2->setEnabled(!ListBox1->selectedItems().isEmpty());
}

void TfrmSelectProject::ListBox1DblClick() {
  if (BitBtn2->isEnabled()) BitBtn2Click();
}

void TfrmSelectProject::BitBtn2Click() {
  const QList<QListWidgetItem *> sel = ListBox1->selectedItems();
  if (sel.isEmpty()) return;
  const QString onDisk = sel.front()->data(Qt::UserRole).toString();
  ProjectDir = FGameDir + (onDisk.isEmpty() ? sel.front()->text() + ".game" : onDisk) + "/";
  RegistryStore reg;
  reg.WriteString("zq7editor", "gameDir", FGameDir);
  accept();
}

void TfrmSelectProject::BitBtn4Click() {
  DialogService &dialogs = DialogService::instance();
  QString name;
  if (!dialogs.InputQuery(this, "New project", "Enter project name : ", name)) return;
  // A separator would put the project's folders outside the game folder (or
  // somewhere else entirely with ".."), so such a name is not a project name.
  if (name.contains('/') || name.contains('\\')) {
    dialogs.ShowError(this, "Project name " + name + " must not contain / or \\ !");
    return;
  }
  const QString project = FGameDir + name + ".game";
  if (QFileInfo::exists(project)) {
    dialogs.ShowError(this, "Project " + name + " already exists!");
    return;
  }
  for (const char *sub : {"", "/maps", "/def", "/images", "/images/backgrounds", "/images/items",
                          "/images/objects", "/images/textures", "/images/monsters"}) {
    const QString folder = project + QLatin1String(sub);
    std::error_code ec;
    std::filesystem::create_directory(std::filesystem::path(folder.toStdString()), ec);
    if (ec) {
      // Folders made so far stay; the user may pick another name.
      dialogs.ShowError(this, QString::fromLocal8Bit(ec.message().c_str()) + ": " + folder);
      return;
    }
  }
  // No trailing separator: the load driver adds it.
  ProjectDir = project;
  accept();
}
