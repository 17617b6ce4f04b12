#include "mainwindow/tautosave.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTableView>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QTimer>
#include <system_error>
#include <utility>

#include "defs/parlist.h"
#include "defs/startupglobals.h"
#include "mainwindow/tedithistory.h"
#include "mainwindow/tform1.h"
#include "platform/dialogservice.h"
#include "script/codeeditsource.h"
#include "script/tfrmcodeedit.h"
#include "windows/editorwindows.h"
#include "startup/tfrmlogo.h"
#include "world/dataset.h"
#include "world/mappalette.h"
#include "world/recovery.h"
#include "world/tmap.h"

namespace {
int HoldDepth = 0;

QString ErrorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception &e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}
}  // namespace

TAutosave::THold::THold() { ++HoldDepth; }
TAutosave::THold::~THold() { --HoldDepth; }

TAutosave::TAutosave(TForm1 &form) : QObject(&form), F(form), FTimer(new QTimer(this)) {
  FTimer->setSingleShot(true);
  connect(FTimer, &QTimer::timeout, this, &TAutosave::Timer1Timer);
}

TAutosave::~TAutosave() {
  if (FWriter.joinable()) FWriter.join();
}

bool TAutosave::Open() {
  // The splash stays on top of everything and would cover the questions.
  const bool splash = frmLogo && frmLogo->isVisible();
  if (splash) frmLogo->hide();
  const bool open = Ask();
  if (splash && open) frmLogo->show();
  return open;
}

bool TAutosave::Ask() {
  DialogService &dialogs = DialogService::instance();
  FRecovery = std::make_unique<TProjectRecovery>(ProjectDir);
  switch (FRecovery->Lock()) {
    case TProjectRecovery::HeldElsewhere:
      // Two editors saving the same files would undo each other's work.
      if (dialogs.Choose(&F, DialogService::Warning,
                         QStringLiteral("This project is open in another editor (process %1).")
                             .arg(FRecovery->HolderPid),
                         {QStringLiteral("Open &read-only"), QStringLiteral("&Quit")}, 0, 1) != 0)
        return false;
      FReadOnly = true;
      F.setWindowTitle(F.windowTitle() + " (read-only)");
      return true;
    case TProjectRecovery::NotLocked:
      dialogs.MessageBox(&F, DialogService::Warning,
                         "Autosave is off: the recovery folder " +
                             QDir::toNativeSeparators(QFileInfo(FRecovery->LockFileName()).absolutePath()) +
                             " cannot be written.");
      return true;
    case TProjectRecovery::Locked: break;
  }
  const std::optional<TRecoveryFound> found = FRecovery->Find();
  if (!found) return true;
  const auto when = [](const QDateTime &t) {
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  };
  QString text = QStringLiteral("Unsaved changes from %1 were recovered. Restore them?").arg(when(found->Time));
  // Kept for later across saves: restoring them takes back what was saved since.
  if (found->OlderThanLastSave())
    text += "\n\nThey are older than the last save (" + when(found->LastSave) +
            "): restoring them brings back their state of the files.";
  // Restoring them ended the program before: never again without asking.
  if (found->RestoreFailed) text += "\n\nThe editor ended abnormally while restoring them the last time.";
  const int answer = dialogs.Choose(
      &F, found->RestoreFailed ? DialogService::Warning : DialogService::Confirmation, text,
      {QStringLiteral("&Restore"), QStringLiteral("&Keep for later"), QStringLiteral("&Discard")},
      found->RestoreFailed ? 1 : 0, 1);
  if (answer == 2) TProjectRecovery::Discard(found->Folder);
  if (answer == 1) TProjectRecovery::Keep(found->Folder);
  if (answer != 0) return true;
  // A file cut short or changed is never loaded, not even in part.
  const QStringList damaged = TProjectRecovery::Damaged(found->Folder);
  if (!damaged.isEmpty()) {
    const QString aside = TProjectRecovery::SetAside(found->Folder);
    F.ReportError("The recovered changes cannot be read: " + damaged.join(", ") +
                  (damaged.size() == 1 ? " is" : " are") + " damaged. Nothing of them was loaded; they are kept in " +
                  QDir::toNativeSeparators(aside) + ".");
    return true;
  }
  bool chosen = false;
  try {
    chosen = ChooseChangedFiles(found->Folder);
  } catch (const std::exception &e) {
    F.ReportError(QString::fromUtf8(e.what()) + "\nNothing was restored; the recovered changes are kept for later.");
  }
  if (!chosen) {
    TProjectRecovery::Keep(found->Folder);
    return true;
  }
  FRestoreFolder = found->Folder;
  return true;
}

bool TAutosave::ChooseChangedFiles(const QString &folder) {
  DialogService &dialogs = DialogService::instance();
  bool known = false;
  const QStringList changed = TProjectRecovery::ChangedOnDisk(folder, ProjectDir, known);
  if (!known) {
    // Nothing says which versions of the files the changes were made on.
    const int answer = dialogs.Choose(
        &F, DialogService::Warning,
        QStringLiteral("The recovered changes do not record which versions of the project's files they were "
                       "made on, so files changed on disk since cannot be named. Restore them anyway? Their files "
                       "replace the project's at the next save."),
        {QStringLiteral("&Restore"), QStringLiteral("&Keep for later")}, 1, 1);
    return answer == 0;
  }
  QStringList fromDisk;
  for (const QString &name : changed) {
    const int answer = dialogs.Choose(
        &F, DialogService::Warning,
        QStringLiteral("%1 was changed on disk after the autosave was made (by another program, or by version "
                       "control). Restore the recovered version of it (it replaces the file at the next save) or "
                       "keep the file on disk?")
            .arg(QDir::toNativeSeparators(ProjectDir + name)),
        {QStringLiteral("Use the &recovered version"), QStringLiteral("Keep the file on &disk"),
         QStringLiteral("&Cancel")},
        1, 2);
    if (answer == 2 || answer < 0) {
      dialogs.MessageBox(&F, DialogService::Information,
                         "Nothing was restored; the recovered changes are kept for later, in " +
                             QDir::toNativeSeparators(folder) + ".");
      return false;
    }
    if (answer == 1) fromDisk << name;
  }
  if (fromDisk.isEmpty()) return true;
  // The autosave itself stays as it was written: the restore reads a copy
  // that takes the chosen files from the project.
  auto copy = std::make_unique<QTemporaryDir>();
  if (!copy->isValid()) throw std::runtime_error("No temporary folder for the restore: " + copy->errorString().toStdString());
  const QString to = copy->path() + "/";
  for (const char *sub : {"def", "maps"}) {
    QDir().mkpath(to + sub);
    const QDir dir(folder + sub);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
      if (!QFile::copy(dir.filePath(name), to + sub + "/" + name))
        throw std::runtime_error("The recovered file " + dir.filePath(name).toStdString() + " cannot be copied.");
  }
  for (const QString &name : fromDisk) {
    QFile::remove(to + name);
    // A map not in the copy is read from the project; a data file is copied from it.
    if (name.startsWith("maps/") && name != "maps/defined.npcs") continue;
    if (QFileInfo::exists(ProjectDir + name) && !QFile::copy(ProjectDir + name, to + name))
      throw std::runtime_error("The file " + (ProjectDir + name).toStdString() + " cannot be copied.");
  }
  FRestoreCopy = std::move(copy);
  return true;
}

bool TAutosave::Load(const TDataSteps &steps) {
  if (FRestoreFolder.isEmpty()) return F.Guard([&] { steps(ProjectDir + "def/", QString()); });
  const QString folder = FRestoreFolder;
  std::exception_ptr error;
  try {
    FRecovery->BeginRestore(folder);
    const QString from = FRestoreCopy ? FRestoreCopy->path() + "/" : folder;
    steps(from + "def/", from + "maps/");
    FRestoreCopy.reset();
    return true;
  } catch (...) {
    error = std::current_exception();
  }
  FRestoreCopy.reset();
  FRestoreFolder.clear();
  // The autosave is no longer being restored, and no longer this session's:
  // nothing here removes it.
  FRecovery->EndRestore();
  FRecovery->ForgetOwn();
  // The saved project is read afresh; the view settings stay.
  const int zoom = MapZoom;
  const bool direct = DirectDraw, preview = ImagePreview;
  ResetDataSet();
  MapZoom = zoom;
  DirectDraw = direct;
  ImagePreview = preview;
  LoadingShared = true;
  // Whose fault it was, the project read without the autosave tells.
  std::exception_ptr plain;
  try {
    steps(ProjectDir + "def/", QString());
  } catch (...) {
    plain = std::current_exception();
  }
  if (!plain) {
    const QString aside = TProjectRecovery::SetAside(folder);
    F.ReportError("The recovered changes cannot be read: " + ErrorText(error) +
                  "\nNothing of them was loaded; they are kept in " + QDir::toNativeSeparators(aside) + ".");
    return true;
  }
  // The project's own files fail: the autosave is not to blame and stays
  // where it is, offered again at the next start.
  F.ReportError("The project cannot be read: " + ErrorText(plain) +
                "\nThe recovered changes were not loaded; they are kept in " + QDir::toNativeSeparators(folder) +
                " and offered again at the next start.");
  TProjectRecovery::Keep(folder);
  return false;
}

void TAutosave::RecordBase() {
  if (FBaseReading.valid()) FBaseReading.wait();
  FBaseReading = std::async(std::launch::async, [project = ProjectDir] { return ReadProjectFileStates(project); });
}

void TAutosave::Loaded() {
  FSavedNames = LibraryNamesKey();
  if (FRecovery && FRecovery->IsLocked()) RecordBase();
  if (FRestoreFolder.isEmpty()) return;
  // Only memory holds the restored state (the maps read from the autosave are
  // marked as read): it is unsaved until the designer saves.
  F.FOutsideEdits = true;
  F.FModified = true;
  FRecovery->EndRestore();
  FRestoreFolder.clear();
}

void TAutosave::SetInterval(int minutes) {
  FMinutes = std::max(minutes, 0);
  // A timer with interval 0 would fire at once: stopped instead.
  if (FMinutes == 0 || FReadOnly || FEnded) FTimer->stop();
  else FTimer->start(FMinutes * 60000);
}

bool TAutosave::Unsaved() const {
  if (F.FOutsideEdits || (F.FHistory && !F.FHistory->IsClean())) return true;
  // Code typed and not stored yet is no step of the history so far.
  std::string code;
  return frmCodeEdit && frmCodeEdit->UnstoredCode(code);
}

bool TAutosave::Quiet() const {
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
  // A press is a paint stroke or a drag under way.
  if (QApplication::mouseButtons() != Qt::NoButton) return false;
  if (F.tblMain.Editing()) return false;
  // A cell editor of the grid is open, whether it has the keyboard or not.
  if (F.XDBGrid1 && F.XDBGrid1->indexWidget(F.XDBGrid1->currentIndex())) return false;
  const QWidget *focus = QApplication::focusWidget();
  return !(F.XDBGrid1 && focus && focus != F.XDBGrid1 && F.XDBGrid1->isAncestorOf(focus));
}

bool TAutosave::Busy() const { return HoldDepth > 0 || F.FGridStep || !F.FReady; }

void TAutosave::Timer1Timer() { Tick(QDateTime::currentMSecsSinceEpoch()); }

void TAutosave::Tick(qint64 now) {
  if (FMinutes == 0 || FReadOnly || FEnded) return;
  if (!Unsaved()) {
    FDueSince = 0;
    FTimer->start(FMinutes * 60000);
    return;
  }
  if (FDueSince == 0) FDueSince = now;
  // A value left half typed or a dialog left open must not keep the work
  // unsaved for long: after a short wait, what the last finished command
  // left is taken as it is.
  const bool anyway = now - FDueSince >= QuietWaitMs;
  if (AutosaveNow(anyway) || FWriter.joinable()) {
    FDueSince = 0;
    FTimer->start(FMinutes * 60000);
    return;
  }
  FTimer->start(1000);
}

namespace {
// The code being typed goes into the snapshot as a save would store it, and
// out again at once: no step of the history, no row of the grid.
class TTypedCode {
public:
  TTypedCode() {
    std::string code;
    if (!frmCodeEdit || !frmCodeEdit->UnstoredCode(code)) return;
    FList = frmCodeEdit->CurrentEvents;
    FName = frmCodeEdit->CurrentEventName;
    if (TLoadSaveItem *item = FList->FindByName(FName)) {
      FOld = std::exchange(static_cast<TPar *>(item)->Value, std::move(code));
      FHad = true;
    } else {
      FList->SetValue(FName, code);
    }
  }
  ~TTypedCode() {
    if (!FList) return;
    const int at = FList->IndexOfName(FName);
    if (at < 0) return;
    if (FHad) static_cast<TPar *>(FList->Items(at))->Value = std::move(FOld);
    else FList->Delete(at);
  }
  TTypedCode(const TTypedCode &) = delete;
  TTypedCode &operator=(const TTypedCode &) = delete;

private:
  TParList *FList = nullptr;
  std::string FName, FOld;
  bool FHad = false;
};
}  // namespace

bool TAutosave::AutosaveNow(bool anyway) {
  if (FEnded || FReadOnly || !FRecovery || !FRecovery->IsLocked() || F.FLoadFailed) return false;
  if (FWriter.joinable() || !Unsaved() || Busy() || (!anyway && !Quiet())) return false;
  TRecoverySnapshot snapshot;
  try {
    TTypedCode typed;
    snapshot = TRecoverySnapshot::Take(ProjectDir, ProjectDir + "def/", !F.FLibraryOnly,
                                       LibraryNamesKey() != FSavedNames);
    if (FBaseReading.valid()) FBase = FBaseReading.get();
    snapshot.Base = FBase;
    FWriteFolder = FRecovery->NextAutosaveFolder();
    FWriteError.clear();
    const int generation = ++FGeneration;
    FWriter = std::thread([this, generation, snapshot = std::move(snapshot), folder = FWriteFolder] {
      try {
        snapshot.WriteTo(folder);
      } catch (...) {
        FWriteError = ErrorText(std::current_exception());
        QDir(folder).removeRecursively();
      }
      QMetaObject::invokeMethod(this, [this, generation] { Collect(generation); }, Qt::QueuedConnection);
    });
  } catch (...) {
    FWriteError = ErrorText(std::current_exception());
    Collect(FGeneration);
    return false;
  }
  return true;
}

void TAutosave::WaitForWrite() { Collect(FGeneration); }

void TAutosave::Collect(int generation) {
  if (generation != FGeneration) return;
  if (FWriter.joinable()) {
    FWriter.join();
  } else if (FWriteError.isEmpty()) {
    return;  // taken already
  }
  FLastError = FWriteError;
  FWriteError.clear();
  if (FLastError.isEmpty()) {
    FRecovery->Autosaved(FWriteFolder);
    FReportedFailure = false;
    return;
  }
  // Said once; the autosaves go on trying.
  if (FReportedFailure) return;
  FReportedFailure = true;
  F.ReportError("Autosave failed: " + FLastError);
}

void TAutosave::Saved() {
  if (!FRecovery || !FRecovery->IsLocked()) return;
  WaitForWrite();
  FSavedNames = LibraryNamesKey();
  RecordBase();
  try {
    FRecovery->RemoveOwn(true);
  } catch (...) {
    // The save itself went well; only its time was not noted.
  }
}

void TAutosave::EndCleanly() {
  FEnded = true;
  FTimer->stop();
  if (!FRecovery || !FRecovery->IsLocked()) return;
  WaitForWrite();
  FRecovery->RemoveOwn(false);
}

bool TForm1::RefuseReadOnly() {
  if (!FAutosave || !FAutosave->ReadOnly()) return false;
  DialogService::instance().MessageBox(this, DialogService::Information,
                                       "This project is open in another editor: here it is read-only, and nothing "
                                       "is written into its folder.");
  return true;
}
