#pragma once

// The editor's windows, one instance each, created at program start in a fixed
// order and living until the program ends. Any window may reach the others
// through these pointers, as the forms of the editor always could.
class TForm1;
class Tdm;
class TfrmSelectProject;
class TfrmExpandedEdit;
class TForm2;
class TForm3;
class TfrmCodeEdit;
class TfrmLogo;
class TfrmConfig;
class TfrmParamEdit;

extern TForm1 *Form1;
extern Tdm *dm;
extern TfrmSelectProject *frmSelectProject;
extern TfrmExpandedEdit *frmExpandedEdit;
extern TForm2 *Form2;
extern TForm3 *Form3;
extern TfrmCodeEdit *frmCodeEdit;
extern TfrmLogo *frmLogo;
extern TfrmConfig *frmConfig;
extern TfrmParamEdit *frmParamEdit;

// Creates the windows in order, each one's constructor (its creation handler)
// finishing before the next exists: the main window first, so that its layout is
// read before anything else and closing it ends the program.
void CreateEditorWindows();
// Destroys them in the reverse order; the main window writes its layout then.
void DestroyEditorWindows();
