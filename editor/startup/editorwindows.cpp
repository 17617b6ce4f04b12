/*
 * Owns the editor's global window pointers. CreateEditorWindows builds the windows in a fixed
 * order, and DestroyEditorWindows frees them in reverse and nulls each pointer. Form2 gets a
 * handler that hides the splash while the replacement question is shown, then brings the splash
 * back.
 */
#include "editorwindows.h"

#include "defs/parlist.h"

#include "mainwindow/tdm.h"
#include "mainwindow/tform1.h"
#include "mainwindow/tform2.h"
#include "mainwindow/tfrmexpandededit.h"
#include "script/tform3.h"
#include "script/tfrmcodeedit.h"
#include "script/tfrmparamedit.h"
#include "startup/tfrmconfig.h"
#include "startup/tfrmlogo.h"
#include "startup/tfrmselectproject.h"

TForm1 *Form1 = nullptr;
Tdm *dm = nullptr;
TfrmSelectProject *frmSelectProject = nullptr;
TfrmExpandedEdit *frmExpandedEdit = nullptr;
TForm2 *Form2 = nullptr;
TForm3 *Form3 = nullptr;
TfrmCodeEdit *frmCodeEdit = nullptr;
TfrmLogo *frmLogo = nullptr;
TfrmConfig *frmConfig = nullptr;
TfrmParamEdit *frmParamEdit = nullptr;

void CreateEditorWindows() {
  Form1 = new TForm1();
  dm = new Tdm();
  frmSelectProject = new TfrmSelectProject();
  frmExpandedEdit = new TfrmExpandedEdit();
  Form2 = new TForm2();
  // Maps read from here on ask about names their libraries lack; the splash
  // stays on top of everything and would cover the question.
  InstallReplacementDialog(Form2, [](const std::function<int()> &ask) {
    // frmLogo is created only after this handler is installed, so the global is read when a
    // question comes, and an early question finds no splash to hide.
    const bool splash = frmLogo && frmLogo->isVisible();
    if (splash) frmLogo->hide();
    const int answer = ask();
    if (splash && frmLogo) frmLogo->show();
    return answer;
  });
  Form3 = new TForm3();
  frmCodeEdit = new TfrmCodeEdit();
  frmLogo = new TfrmLogo();
  frmConfig = new TfrmConfig();
  frmParamEdit = new TfrmParamEdit();
}

// Nulls the global after deleting it, so code that tests the pointer later, like the handler
// above, sees it gone.
template <class T>
static void Free(T *&w) {
  delete w;
  w = nullptr;
}

void DestroyEditorWindows() {
  Free(frmParamEdit);
  Free(frmConfig);
  Free(frmLogo);
  Free(frmCodeEdit);
  Free(Form3);
  SetReplacementQuestion(nullptr);
  Free(Form2);
  Free(frmExpandedEdit);
  Free(frmSelectProject);
  Free(dm);
  Free(Form1);
}
