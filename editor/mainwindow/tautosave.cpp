#include "mainwindow/tautosave.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <system_error>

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
  QString text = QStringLiteral("Unsaved changes from %1 were recovered. Restore them?")
                     .arg(found->Time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
  // Restoring them ended the program before: never again without asking.
  if (found->RestoreFailed) text += "\n\nThe editor ended abnormally while restoring them the last time.";
  const int answer = dialogs.Choose(
      &F, found->RestoreFailed ? DialogService::Warning : DialogService::Confirmation, text,
      {QStringLiteral("&Restore"), QStringLiteral("&Keep for later"), QStringLiteral("&Discard")},
      found->RestoreFailed ? 1 : 0, 1);
  if (answer == 2) TProjectRecovery::Discard(found->Folder);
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
  FRestoreFolder = found->Folder;
  return true;
}

bool TAutosave::Load(const TDataSteps &steps) {
  if (!FRestoreFolder.isEmpty()) {
    std::exception_ptr error;
    try {
      FRecovery->BeginRestore(FRestoreFolder);
      steps(FRestoreFolder + "def/", FRestoreFolder + "maps/");
      return true;
    } catch (...) {
      error = std::current_exception();
    }
    const QString aside = TProjectRecovery::SetAside(FRestoreFolder);
    FRecovery->RemoveOwn(false);
    FRestoreFolder.clear();
    F.ReportError("The recovered changes cannot be read: " + ErrorText(error) +
                  "\nNothing of them was loaded; they are kept in " + QDir::toNativeSeparators(aside) + ".");
    // The saved project is read afresh; the view settings stay.
    const int zoom = MapZoom;
    const bool direct = DirectDraw, preview = ImagePreview;
    ResetDataSet();
    MapZoom = zoom;
    DirectDraw = direct;
    ImagePreview = preview;
    LoadingShared = true;
  }
  return F.Guard([&] { steps(ProjectDir + "def/", QString()); });
}

void TAutosave::Loaded() {
  FSavedNames = LibraryNamesKey();
  if (FRestoreFolder.isEmpty()) return;
  // Only memory holds the restored state: it is unsaved until the designer saves.
  if (Maps)
    for (int i = 0; i < Maps->Count(); ++i)
      if (TMap *map = Maps->Map(i); QFileInfo::exists(map->MapFileName(FRestoreFolder + "maps/"))) map->Modified = true;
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
  return F.FOutsideEdits || (F.FHistory && !F.FHistory->IsClean());
}

bool TAutosave::Quiet() const {
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
  // A press is a paint stroke or a drag under way.
  if (QApplication::mouseButtons() != Qt::NoButton) return false;
  if (F.FGridStep || F.tblMain.Editing()) return false;
  // A cell editor of the grid is open.
  const QWidget *focus = QApplication::focusWidget();
  return !(F.XDBGrid1 && focus && focus != F.XDBGrid1 && F.XDBGrid1->isAncestorOf(focus));
}

void TAutosave::Timer1Timer() {
  if (FMinutes == 0 || FReadOnly || FEnded) return;
  // Something in progress: tried again in a moment rather than a whole interval later.
  const bool retry = Unsaved() && !Quiet();
  AutosaveNow();
  FTimer->start(retry ? 2000 : FMinutes * 60000);
}

bool TAutosave::AutosaveNow() {
  if (FEnded || FReadOnly || !FRecovery || !FRecovery->IsLocked() || !F.FReady || F.FLoadFailed) return false;
  if (FWriter.joinable() || !Unsaved() || !Quiet()) return false;
  TRecoverySnapshot snapshot;
  try {
    // The code being typed is part of the unsaved state, as a save takes it.
    if (frmCodeEdit && frmCodeEdit->MemoEx1 && frmCodeEdit->MemoEx1->document()->isModified())
      frmCodeEdit->StoreCode();
    snapshot = TRecoverySnapshot::Take(ProjectDir, ProjectDir + "def/", !F.FLibraryOnly,
                                       LibraryNamesKey() != FSavedNames);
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
