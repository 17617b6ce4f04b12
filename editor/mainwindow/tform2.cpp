/*
 * Asks, when a named element is missing, which element of a list replaces it. AskReplacement fills
 * the list with names that carry their positions, runs the dialog modally and turns the result
 * into a position, -1 for none, or CancelAnswer when cancelling is offered.
 * InstallReplacementDialog registers a callback that builds that list from a TLoadSaveList and
 * either shows the dialog or, when dialogs are scripted, asks through DialogService::Choose. Once
 * "Remove all missing" is checked, the callback answers -1 without asking.
 */
#include "tform2.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "defs/parlist.h"
#include "platform/dialogservice.h"
#include "platform/textcodec.h"

namespace {
// Results of exec() beside Accepted and Rejected (Escape, closing).
constexpr int NoneCode = 2;
// Both differ from QDialog::Accepted and Rejected, so the caller can tell None, Cancel and Escape
// apart.
constexpr int CancelCode = 3;
}  // namespace

TForm2::TForm2(QWidget *parent) : QDialog(parent) {
  setObjectName("Form2");
  setWindowTitle("Select replace");
  resize(245, 408);

  Panel2 = new QFrame(this);
  Label1 = new QLabel(Panel2);
  Label1->setWordWrap(true);
  Label2 = new QLabel("Choose replacement:", Panel2);
  auto *top = new QVBoxLayout(Panel2);
  top->setContentsMargins(6, 6, 6, 2);
  top->addWidget(Label1);
  top->addWidget(Label2);

  ListBox1 = new QListWidget(this);

  Panel1 = new QFrame(this);
  CheckBox1 = new QCheckBox("Remove all missing", Panel1);
  BitBtn1 = new QPushButton("Use this", Panel1);
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton("None", Panel1);
  BitBtn3 = new QPushButton("Cancel", Panel1);
  // Cancel stays hidden unless a question offers it.
  BitBtn3->setVisible(false);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  buttons->addWidget(BitBtn3);
  auto *bottom = new QVBoxLayout(Panel1);
  bottom->setContentsMargins(6, 2, 6, 6);
  bottom->addWidget(CheckBox1);
  bottom->addLayout(buttons);

  auto *main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->addWidget(Panel2);
  main->addWidget(ListBox1, 1);
  main->addWidget(Panel1);

  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  // None and Cancel are told apart from Escape, which means Cancel where it is offered.
  connect(BitBtn2, &QPushButton::clicked, this, [this] { done(NoneCode); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { done(CancelCode); });
  // A double click is the usual way to pick from such a list.
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

int TForm2::AskReplacement(const std::string &typeWord, const std::string &name,
                           const std::vector<std::pair<std::string, int>> &elements, bool offerCancel) {
  // Once "Remove all missing" is ticked, questions without Cancel get -1 at once.
  if (!offerCancel && CheckBox1->isChecked()) return -1;
  // The checkbox and the Cancel button are never shown together.
  CheckBox1->setVisible(!offerCancel);
  BitBtn3->setVisible(offerCancel);
  Label1->setText(ToDisplay(typeWord + " with name " + name + " doesn't exists!"));
  ListBox1->clear();
  for (const auto &[elementName, position] : elements) {
    auto *line = new QListWidgetItem(ToDisplay(elementName), ListBox1);
    // The element's position rides in UserRole and is what an accepted answer returns.
    line->setData(Qt::UserRole, position);
  }
  // Centred on the primary screen each time, if there is one.
  if (QScreen *screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  const int answer = exec();
  // Where Cancel is offered, Escape or closing also means cancel; otherwise they give -1, as None
  // does.
  if (offerCancel && (answer == CancelCode || answer == QDialog::Rejected)) return CancelAnswer;
  if (answer != QDialog::Accepted) return -1;
  QListWidgetItem *chosen = ListBox1->currentItem();
  // Accepting with no selected row gives -1.
  if (!chosen || !chosen->isSelected()) return -1;
  return chosen->data(Qt::UserRole).toInt();
}

void InstallReplacementDialog(TForm2 *form, TAroundQuestion around) {
  // The QPointer becomes null if the form is destroyed, so the callback can still run afterwards.
  QPointer<TForm2> guard(form);
  SetReplacementQuestion([guard, around](const std::string &typeWord, const std::string &name,
                                         TLoadSaveList &list) {
    // Without the dialog (the editor closing) a missing name has no replacement.
    if (!guard || guard->CheckBox1->isChecked()) return -1;
    std::vector<std::pair<std::string, int>> elements;
    elements.reserve(size_t(list.Count()));
    // Each element's position is its index in the list.
    for (int i = 0; i < list.Count(); ++i) elements.emplace_back(list.Items(i)->Name, i);
    // ask captures by reference and runs at once, inside this call, whether directly or through
    // around.
    const std::function<int()> ask = [&]() -> int {
      DialogService &dialogs = DialogService::instance();
      if (!dialogs.Scripted()) return guard ? guard->AskReplacement(typeWord, name, elements) : -1;
      // Tests answer by script and never meet a modal dialog.
      QStringList buttons;
      for (const auto &element : elements) buttons << ToDisplay(element.first);
      buttons << QStringLiteral("None");
      // Both indices passed equal elements.size(), the place of "None" among the buttons.
      const int chosen = dialogs.Choose(guard, DialogService::Confirmation,
                                        ToDisplay(typeWord + " with name " + name + " doesn't exists!"), buttons,
                                        int(elements.size()), int(elements.size()), guard->windowTitle());
      // A button index is mapped back to the element's position; "None" or any index out of range
      // gives -1.
      return chosen >= 0 && chosen < int(elements.size()) ? elements[size_t(chosen)].second : -1;
    };
    // When around is set, it decides how ask runs, and its result is the answer.
    return around ? around(ask) : ask();
  });
}
