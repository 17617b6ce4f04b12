#pragma once
#include <QDialog>
#include <QVariant>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

// "Configuration": the editor's options. Every check box and slider of the dialog
// (and spin box) is a stored setting named after its component (object) name under the
// "zq7editor\config" registry section, so a new check box needs no code to be
// remembered (a combo box is stored as its text). The dialog's states are the
// settings in force: the main window's ApplyConfiguration reads them after the
// dialog closed with OK. The code page of the game's texts is the exception: the
// dialog puts it into effect itself, when it reads the registry at creation
// (before any project loads) and when "Ok" stores it, since every text shown
// from then on depends on it.
class TfrmConfig : public QDialog {
  Q_OBJECT
public:
  explicit TfrmConfig(QWidget *parent = nullptr);

  static const QString RegistrySection;  // "zq7editor\config"

  QLabel *Label1 = nullptr;         // "Visual editor"
  QCheckBox *CheckBox1 = nullptr;   // map direct draw
  QCheckBox *CheckBox2 = nullptr;   // big icons in the main toolbar
  QCheckBox *CheckBox4 = nullptr;   // image preview of the selected element
  QCheckBox *CheckBox5 = nullptr;   // the wheel scrolls the map, Ctrl+wheel zooms
  QLabel *Label8 = nullptr;         // "Undo history memory "
  QSpinBox *SpinEdit1 = nullptr;    // the undo history's memory limit in MB
  QLabel *Label9 = nullptr;         // "Autosave every "
  QSpinBox *SpinEdit2 = nullptr;    // minutes between autosaves, 0 off
  QLabel *Label2 = nullptr;         // "Code editor"
  QCheckBox *CheckBox3 = nullptr;   // "()" after functions without parameters
  QLabel *Label3 = nullptr;         // "Auto show functions list after "
  QSlider *TrackBar1 = nullptr;     // delay in tenths of a second, 0..30
  QLabel *Label5 = nullptr;         // the delay in milliseconds
  QLabel *Label4 = nullptr;         // "msec."
  QLabel *Label6 = nullptr;         // "Game texts"
  QLabel *Label7 = nullptr;         // "Code page"
  QComboBox *ComboBox1 = nullptr;   // code page of the game's texts
  QPushButton *BitBtn1 = nullptr;   // "Ok"
  QPushButton *BitBtn2 = nullptr;   // "Cancel"

  // Check boxes and sliders, in creation order, from / to the registry.
  void LoadFromRegistry();
  void SaveToRegistry();

  // Shows the dialog modally. Only OK keeps the new states (and writes them);
  // any other close puts back the states it was opened with, so the settings in
  // force and the registry stay as they were. True when closed with OK.
  bool Execute();

  // The settings as the rest of the editor reads them.
  bool DirectDrawChecked() const;
  bool BigIcons() const;
  bool ImagePreviewChecked() const;
  // Off: the wheel steps through the maps; on: it scrolls the map under the
  // pointer and Ctrl+wheel zooms, as in other editors.
  bool WheelScrollsMap() const;
  bool AddBrackets() const;
  // Interval of the functions-list timer; 0 means the list never opens by itself.
  int FunctionsListInterval() const;
  QString CodePageName() const;
  // The most memory the undo history keeps, in bytes; the oldest steps go first.
  size_t UndoMemoryLimit() const;
  // Minutes between autosaves of unsaved changes; 0 switches them off.
  int AutosaveMinutes() const;

  void BitBtn1Click();
  void TrackBar1Change(int position);

private:
  // The stored controls (check boxes and sliders) in creation order.
  std::vector<QWidget *> StoredControls() const;
  std::vector<QVariant> States() const;
  void SetStates(const std::vector<QVariant> &states);
  // Makes the chosen code page the one every text is shown and stored in.
  void ApplyCodePage();
};
