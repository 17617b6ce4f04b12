// Java detection and the game start of the launcher window.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSignalBlocker>

#include "javadetect.h"
#include "launchersettings.h"
#include "platform/registrystore.h"
#include "tform1.h"

namespace launcher {

using namespace JavaDetect;

namespace {
bool FileExists(const QString &path) {
  const QFileInfo fi(path);
  return fi.exists() && !fi.isDir();
}
}  // namespace

// Candidates come in a fixed order: the Java folder tied to the current folder, the Java home
// variable, then the installed development kits and then the runtimes under JvmRoot. Only names
// not already in the list (exact, case-sensitive match) are added, and JavaPath takes the first
// candidate only when it is still empty.
void TForm1::DetectJava() {
  QStringList candidates;
  AddCandidate(candidates, AssociatedJavaFolder(QDir::currentPath()));
  AddCandidate(candidates, qEnvironmentVariable(JavaHomeVariable));
  const QString root = JvmRoot();
  for (JavaFamily family : {JavaFamily::DevelopmentKit, JavaFamily::RuntimeEnvironment})
    for (const QString &home : InstalledJavaHomes(root, family)) AddCandidate(candidates, home);

  // Filling the list must not count as the player typing a folder.
  const QSignalBlocker block(Edit1);
  const QString typed = Edit1->currentText();
  for (const QString &c : candidates)
    if (Edit1->findText(c, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) Edit1->addItem(c);
  // Adding the first item to an empty editable list can replace the edit text, so the text the
  // player had is put back.
  Edit1->setEditText(typed);
  if (JavaPath.isEmpty() && !candidates.isEmpty()) JavaPath = candidates.front();
}

void TForm1::ChooseSavedJavaPath() {
  RegistryStore reg;
  const QString saved =
      reg.ReadString(QString::fromLatin1(LauncherRegistry::Section), LauncherRegistry::JavaPath, JavaPath);
  // The saved folder is used only when the Java executable exists under it; otherwise JavaPath
  // keeps its value, which is also ReadString's default.
  if (FileExists(saved + JavaExeUnderPath)) JavaPath = saved;
}

bool TForm1::CheckJava() {
  // The trailing slash lets JavaExeUnderPath be appended directly, so "/opt/jdk" becomes
  // "/opt/jdk/".
  if (!JavaPath.isEmpty() && !JavaPath.endsWith('/')) JavaPath += '/';
  FButtonCaption[6] = JavaPath;
  Label21->clear();
  const bool found = FileExists(JavaPath + JavaExeUnderPath);
  if (!found) Label21->setText(QStringLiteral("File  ") + JavaPath + JavaExeUnderPath + QStringLiteral(" was not found!"));
  // CheckGame, called below, can only disable button 1 again, never enable it. So the button ends
  // up enabled only when both Java and the game archive are found.
  FButtonEnabled[1] = found;
  RepaintButton(1);
  if (JavaPath.isEmpty()) FButtonCaption[6] = QStringLiteral("Enter path to JAVA.");
  RepaintButton(6);
  CheckGame();
  return found;
}

void TForm1::CheckGame() {
  if (!FileExists(QDir::current().filePath(GameArchive))) {
    Label22->setText(QStringLiteral("There isn't Tarnvale. Put tarnvale game (zq7.jar) to same folder."));
    FButtonEnabled[1] = false;
  }
  RepaintButton(1);
}

void TForm1::Edit1Change(const QString &text) {
  JavaPath = text;
  CheckJava();
}

void TForm1::StartGame() {
  // Settings are saved before the panel changes and the launch, so the chosen options are stored
  // even if the run fails.
  SaveSettings();
  Panel4->hide();
  FitHeight();
  const QString arguments = Arguments(CheckBox2->isChecked(), CheckBox3->isChecked(), CheckBox4->isChecked());
  RunGame(JavaExecutable(JavaPath), arguments);
}

}  // namespace launcher
