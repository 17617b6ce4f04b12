/*
 * Holds the editor's options in a modal dialog. Each check box, slider, spin box and combo box is
 * stored in the registry under RegistrySection, keyed by the control's object name. The
 * constructor builds the controls with their defaults, lays them out and then loads the stored
 * values, which also puts the stored code page into effect. Execute takes a snapshot of the
 * controls' states before showing the dialog and puts them back unless OK was pressed; OK writes
 * the registry and applies the code page. The getters turn control values into the units the rest
 * of the editor uses.
 */
#include "tfrmconfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/registrystore.h"
#include "platform/textcodec.h"

const QString TfrmConfig::RegistrySection = QStringLiteral("zq7editor\\config");

TfrmConfig::TfrmConfig(QWidget *parent) : QDialog(parent) {
  setObjectName("frmConfig");
  setWindowTitle("Configuration");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);

  // Children are created in form order: LoadFromRegistry and SaveToRegistry walk
  // them in that order.
  auto boldLabel = [this](const char *name, const QString &text) {
    auto *l = new QLabel(text, this);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
  };
  auto checkBox = [this](const char *name, const QString &text, bool checked) {
    auto *c = new QCheckBox(text, this);
    c->setObjectName(name);
    c->setChecked(checked);
    return c;
  };
  Label1 = boldLabel("Label1", "Visual editor");
  CheckBox1 = checkBox(
      "CheckBox1", "Map direct draw (slow but works better compability with WINE emulator on Linux)",
      false);
  CheckBox2 = checkBox("CheckBox2", "Big icons in main toolbar", true);
  CheckBox4 = checkBox("CheckBox4", "Actual selected object image preview", true);
  CheckBox5 = checkBox("CheckBox5", "Mouse wheel scrolls the map (Ctrl+wheel zooms)", false);
  Label8 = new QLabel("&Undo history memory ", this);
  Label8->setObjectName("Label8");
  SpinEdit1 = new QSpinBox(this);
  SpinEdit1->setObjectName("SpinEdit1");
  // A limit of 8 to 4096 MB; UndoMemoryLimit turns the value into bytes.
  SpinEdit1->setRange(8, 4096);
  SpinEdit1->setValue(64);
  SpinEdit1->setSuffix(" MB");
  SpinEdit1->setAccessibleName("Undo history memory");
  SpinEdit1->setToolTip("The most memory the undo history keeps; the oldest steps are dropped first");
  Label8->setBuddy(SpinEdit1);
  Label9 = new QLabel("&Autosave every ", this);
  Label9->setObjectName("Label9");
  SpinEdit2 = new QSpinBox(this);
  SpinEdit2->setObjectName("SpinEdit2");
  SpinEdit2->setRange(0, 60);
  SpinEdit2->setValue(2);
  SpinEdit2->setSuffix(" minutes");
  // At the minimum, 0, the box shows "off" instead of a number of minutes.
  SpinEdit2->setSpecialValueText("off");
  SpinEdit2->setAccessibleName("Autosave every ... minutes");
  SpinEdit2->setToolTip("Unsaved changes are kept outside the project at this interval, for recovery after a crash; "
                        "0 turns autosave off");
  Label9->setBuddy(SpinEdit2);
  Label2 = boldLabel("Label2", "Code editor");
  CheckBox3 = checkBox("CheckBox3", "Add () after functions w/o parameters", true);
  Label3 = new QLabel("Auto show functions list after ", this);
  Label3->setObjectName("Label3");
  TrackBar1 = new QSlider(Qt::Horizontal, this);
  TrackBar1->setObjectName("TrackBar1");
  // Steps are tenths of a second: the default 4 is shown as 400 in Label5 and returned by
  // FunctionsListInterval as 400 ms.
  TrackBar1->setRange(0, 30);
  TrackBar1->setPageStep(3);
  TrackBar1->setSingleStep(1);
  TrackBar1->setTickInterval(1);
  TrackBar1->setTickPosition(QSlider::TicksBelow);
  TrackBar1->setValue(4);
  Label5 = new QLabel(this);
  Label5->setObjectName("Label5");
  Label5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Wide enough for "3000" so the slider does not move when the text grows.
  Label5->setMinimumWidth(Label5->fontMetrics().horizontalAdvance("30000"));
  Label4 = new QLabel("msec.", this);
  Label4->setObjectName("Label4");
  Label6 = boldLabel("Label6", "Game texts");
  Label7 = new QLabel("Code &page ", this);
  Label7->setObjectName("Label7");
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setAccessibleName("Code page of the game's texts");
  ComboBox1->setToolTip("The code page the game reads its texts in; typed text is stored in it");
  ComboBox1->addItems(CodePageNames());
  // This default is what LoadFromRegistry keeps when no code page is stored or the stored one is
  // not in the list.
  ComboBox1->setCurrentText(DefaultCodePage);
  Label7->setBuddy(ComboBox1);
  BitBtn1 = new QPushButton("Ok", this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton("Cancel", this);
  BitBtn2->setObjectName("BitBtn2");

  connect(TrackBar1, &QSlider::valueChanged, this, &TfrmConfig::TrackBar1Change);
  connect(BitBtn1, &QPushButton::clicked, this, &TfrmConfig::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  // setValue above ran before the connection existed, so Label5 is filled once by hand; later
  // changes, including those from the registry, reach it through the signal.
  TrackBar1Change(TrackBar1->value());

  auto *lay = new QVBoxLayout(this);
  lay->setContentsMargins(10, 8, 10, 8);
  lay->setSpacing(3);
  auto indent = [](QWidget *w) {
    auto *h = new QHBoxLayout;
    h->addSpacing(14);
    h->addWidget(w, 1);
    return h;
  };
  lay->addWidget(Label1);
  lay->addLayout(indent(CheckBox1));
  lay->addLayout(indent(CheckBox2));
  lay->addLayout(indent(CheckBox4));
  lay->addLayout(indent(CheckBox5));
  auto *undo = new QHBoxLayout;
  undo->addSpacing(14);
  undo->addWidget(Label8);
  undo->addWidget(SpinEdit1);
  undo->addStretch(1);
  lay->addLayout(undo);
  auto *autosave = new QHBoxLayout;
  autosave->addSpacing(14);
  autosave->addWidget(Label9);
  autosave->addWidget(SpinEdit2);
  autosave->addStretch(1);
  lay->addLayout(autosave);
  lay->addSpacing(4);
  lay->addWidget(Label2);
  lay->addLayout(indent(CheckBox3));
  auto *delay = new QHBoxLayout;
  delay->addSpacing(14);
  delay->addWidget(Label3);
  delay->addWidget(TrackBar1, 1);
  delay->addWidget(Label5);
  delay->addWidget(Label4);
  lay->addLayout(delay);
  lay->addSpacing(4);
  lay->addWidget(Label6);
  auto *codePage = new QHBoxLayout;
  codePage->addSpacing(14);
  codePage->addWidget(Label7);
  codePage->addWidget(ComboBox1);
  codePage->addStretch(1);
  lay->addLayout(codePage);
  lay->addStretch(1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  lay->addLayout(buttons);

  // 453 x 189 as designed; a larger system font may need more, never less.
  resize(sizeHint().expandedTo(QSize(453, 189)));
  // Centred on the primary screen's available area; with no screen the position is left as it is.
  if (const QScreen *s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());

  // Runs last, so every stored control exists and its design value serves as the fallback when the
  // registry has no key for it.
  LoadFromRegistry();
}

// Labels and buttons are skipped. The order of this list is what pairs States with SetStates, so
// both must see the same controls.
std::vector<QWidget *> TfrmConfig::StoredControls() const {
  std::vector<QWidget *> out;
  // findChildren walks the children depth first in creation order.
  for (QWidget *w : findChildren<QWidget *>()) {
    if (qobject_cast<QCheckBox *>(w) || qobject_cast<QSlider *>(w) || qobject_cast<QComboBox *>(w) ||
        qobject_cast<QSpinBox *>(w))
      out.push_back(w);
  }
  return out;
}

void TfrmConfig::LoadFromRegistry() {
  RegistryStore reg;
  for (QWidget *w : StoredControls()) {
    const QString name = w->objectName();
    // Each control is read with its current value as the default; setValue clamps a stored number
    // to the control's range, so a stored 100 for TrackBar1 becomes 30.
    if (auto *c = qobject_cast<QCheckBox *>(w))
      c->setChecked(reg.ReadBool(RegistrySection, name, c->isChecked()));
    else if (auto *s = qobject_cast<QSlider *>(w))
      s->setValue(reg.ReadInteger(RegistrySection, name, s->value()));
    else if (auto *n = qobject_cast<QSpinBox *>(w))
      n->setValue(reg.ReadInteger(RegistrySection, name, n->value()));
    else if (auto *b = qobject_cast<QComboBox *>(w)) {
      // A text the list does not offer (another version's, or typed by hand) keeps the default.
      const int i = b->findText(reg.ReadString(RegistrySection, name, b->currentText()), Qt::MatchFixedString);
      if (i >= 0) b->setCurrentIndex(i);
    }
  }
  // The code page is applied here as well as on OK, so the one read at creation is in force
  // without the dialog ever being opened.
  ApplyCodePage();
}

// Every stored control is written whether it changed or not; a combo box is written as its text,
// which LoadFromRegistry looks up again.
void TfrmConfig::SaveToRegistry() {
  RegistryStore reg;
  for (QWidget *w : StoredControls()) {
    const QString name = w->objectName();
    if (auto *c = qobject_cast<QCheckBox *>(w))
      reg.WriteBool(RegistrySection, name, c->isChecked());
    else if (auto *s = qobject_cast<QSlider *>(w))
      reg.WriteInteger(RegistrySection, name, s->value());
    else if (auto *n = qobject_cast<QSpinBox *>(w))
      reg.WriteInteger(RegistrySection, name, n->value());
    else if (auto *b = qobject_cast<QComboBox *>(w))
      reg.WriteString(RegistrySection, name, b->currentText());
  }
}

// One value per stored control, in StoredControls order: a bool, an int or a string, by control
// type.
std::vector<QVariant> TfrmConfig::States() const {
  std::vector<QVariant> out;
  for (QWidget *w : StoredControls()) {
    if (auto *c = qobject_cast<QCheckBox *>(w)) out.emplace_back(c->isChecked());
    else if (auto *s = qobject_cast<QSlider *>(w)) out.emplace_back(s->value());
    else if (auto *n = qobject_cast<QSpinBox *>(w)) out.emplace_back(n->value());
    else if (auto *b = qobject_cast<QComboBox *>(w)) out.emplace_back(b->currentText());
  }
  return out;
}

void TfrmConfig::SetStates(const std::vector<QVariant> &states) {
  const std::vector<QWidget *> controls = StoredControls();
  // Pairs values with controls by index and stops at the shorter list; restoring the slider also
  // updates Label5 through its signal.
  for (size_t i = 0; i < controls.size() && i < states.size(); ++i) {
    if (auto *c = qobject_cast<QCheckBox *>(controls[i])) c->setChecked(states[i].toBool());
    else if (auto *s = qobject_cast<QSlider *>(controls[i])) s->setValue(states[i].toInt());
    else if (auto *n = qobject_cast<QSpinBox *>(controls[i])) n->setValue(states[i].toInt());
    else if (auto *b = qobject_cast<QComboBox *>(controls[i])) b->setCurrentText(states[i].toString());
  }
}

// Only BitBtn1Click writes the registry and applies the code page, so after Cancel, Escape or the
// close button, restoring the controls is enough: nothing outside the dialog has changed.
bool TfrmConfig::Execute() {
  const std::vector<QVariant> inForce = States();
  if (exec() == QDialog::Accepted) return true;
  SetStates(inForce);
  return false;
}

// Saves before accept, so the registry holds the new values by the time Execute returns true.
void TfrmConfig::BitBtn1Click() {
  SaveToRegistry();
  ApplyCodePage();
  accept();
}

void TfrmConfig::ApplyCodePage() { SetCodePage(ComboBox1->currentText()); }

// Converts tenths of a second to milliseconds: position 12 shows 1200.
void TfrmConfig::TrackBar1Change(int position) { Label5->setText(QString::number(position * 100)); }

bool TfrmConfig::DirectDrawChecked() const { return CheckBox1->isChecked(); }
bool TfrmConfig::BigIcons() const { return CheckBox2->isChecked(); }
bool TfrmConfig::ImagePreviewChecked() const { return CheckBox4->isChecked(); }
bool TfrmConfig::WheelScrollsMap() const { return CheckBox5->isChecked(); }
bool TfrmConfig::AddBrackets() const { return CheckBox3->isChecked(); }
int TfrmConfig::FunctionsListInterval() const { return TrackBar1->value() * 100; }
QString TfrmConfig::CodePageName() const { return ComboBox1->currentText(); }

// Converts megabytes to bytes by a shift of 20: the default 64 gives 67108864.
size_t TfrmConfig::UndoMemoryLimit() const { return size_t(SpinEdit1->value()) << 20; }
int TfrmConfig::AutosaveMinutes() const { return SpinEdit2->value(); }
