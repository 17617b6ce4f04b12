#pragma once

// The editor's windows, one instance each, created at program start by
// startup/ in a fixed order and living until the program ends. Any window may
// reach the others through these pointers, as the forms of the editor always
// could. This header sits below every window's folder, so that reaching another
// window never makes a folder include the one that creates it.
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
