// New, rename and remove of maps and elements, saving the project, the close
// question, and the general error report.
#include <QApplication>

#include "defs/startupglobals.h"
#include "mainwindow/tform1.h"
#include "platform/atomicfile.h"
#include "platform/dialogservice.h"
#include "script/tfrmcodeedit.h"
#include "startup/editorwindows.h"
#include "startup/tfrmlogo.h"
#include "world/dataset.h"

void TForm1::ReportError(const QString &message) {
  // The splash stays on top of everything and would cover the box.
  if (frmLogo && frmLogo->isVisible()) frmLogo->hide();
  DialogService::instance().MessageBox(this, DialogService::Stop, message, DialogService::Ok,
                                       QStringLiteral("Tarnvale game editor"));
}

void TForm1::ReportError(const std::exception &e) { ReportError(QString::fromUtf8(e.what())); }

void TForm1::ToolButton13Click() {}

void TForm1::ToolButton14Click() {}

void TForm1::ToolButton15Click() {}

bool TForm1::SaveProject() {
  if (FLoadFailed || !FReady) {
    ReportError(FLoadFailed ? QStringLiteral("The project was not loaded completely, so it is not saved: "
                                             "the files on disk stay as they are.")
                            : QStringLiteral("The project is still loading."));
    return false;
  }
  const bool ok = Guard([this] {
    // 1.
    if (frmLogo) {
      frmLogo->show();
      frmLogo->ShowStatus("saving");
    }
    // 2.
    if (frmCodeEdit) frmCodeEdit->StoreCode();
    // 3.
    FModified = false;
    // 4.
    StoreTable();
    // 5. One save batch: the whole save is made durable with one sync.
    TSaveBatch batch;
    SaveDefs(ProjectDir + "def/");
    SaveMaps(ProjectDir + "maps/");
    batch.Commit();
    // 6.
    if (frmLogo) frmLogo->hide();
  });
  if (!ok) {
    // What was not written is still unsaved: the close question stays armed.
    FModified = true;
    if (frmLogo) frmLogo->hide();
  }
  return ok;
}

bool TForm1::FormCloseQuery() {
  if (!FModified || FLoadFailed) return true;
  int answer = DialogService::Cancel;
  if (!Guard([&] {
        answer = DialogService::instance().MessageBox(this, DialogService::Confirmation, "Save changes?",
                                                      DialogService::Yes | DialogService::No | DialogService::Cancel);
      }))
    return false;
  if (answer == DialogService::Yes) return SaveProject();
  return answer == DialogService::No;
}
