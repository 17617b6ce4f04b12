#pragma once
#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <array>
#include <vector>

#include "launcher/childwait.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QTimer;

namespace launcher {

class TPaintButton;
class TTitleImage;
class TPtyConsole;
class TConsoleWindow;


// The launcher's only window: the title picture over a column of panels (start,
// Java folder, Java download, execution, settings), painted buttons, the player's
// options kept in the "zq7run" section of the registry store, the search for a Java
// runtime, the game start, and the mirror of the game's console.
//
// The window's behaviour is split by concern: tform1.cpp (window, buttons,
// settings), tform1_java.cpp (Java detection and game start), tform1_console.cpp
// (the console run).
class TForm1 : public QWidget {
  Q_OBJECT
public:
  // `arguments` as the program got them; the first one after the program name, if
  // any, is the game folder.
  explicit TForm1(const QStringList &arguments = QCoreApplication::arguments(), QWidget *parent = nullptr);
  ~TForm1() override;

  static constexpr int ClientWidth = 410;

  // --- window and settings ---
  void FitHeight();
  void SaveSettings();
  void OpenLink(const QString &address);
  void FormShow();

  // Shared handlers of the painted buttons.
  void PaintBox1Paint(TPaintButton *box);
  void PaintBox1MouseDown(TPaintButton *box);
  void PaintBox1MouseUp();
  void PaintBox1Click(TPaintButton *box);
  // What a click on a button with this tag does.
  void ButtonAction(int tag);
  TPaintButton *PressedButton() const { return FPressedButton; }
  void RepaintButton(int tag);
  // The boxes with this tag, in the order they were made.
  std::vector<TPaintButton *> ButtonsWithTag(int tag) const;

  QString ButtonCaption(int tag) const { return FButtonCaption[size_t(tag)]; }
  bool ButtonEnabled(int tag) const { return FButtonEnabled[size_t(tag)]; }

  // --- Java and game start ---
  void DetectJava();
  // The saved Java folder wins over the detected one while it holds bin/java.
  void ChooseSavedJavaPath();
  bool CheckJava();
  void CheckGame();
  void StartGame();
  void Edit1Change(const QString &text);

  // --- console run ---
  // `executable` is the Java program's path; the command line shows it quoted.
  void RunGame(const QString &executable, const QString &arguments);
  Q_INVOKABLE void wmStartShell();
  void ReadInfo();
  void BuildText(int width, int height, const std::vector<char32_t> &cells);
  // The end of the game, reported by the waiting thread.
  Q_INVOKABLE void ChildEnded(qintptr param);

  // True once the window was closed (the program ends with it).
  bool Closed() const { return FClosed; }
  // What /bin/sh runs for the last start.
  QString ShellCommand() const { return FShellCommand; }
  CAsynchronousChildWaitThread *WaitThread() const { return FWaitThread; }

  // Fields of the window.
  QString JavaPath;
  QString GameFolder;
  QString CommandLine;
  bool CloseAfterGame = false;
  QStringList CurrentLines, PreviousLines;

  // Controls, named as in the window's design.
  QFrame *Panel3 = nullptr;
  TTitleImage *Image1 = nullptr;
  QWidget *Panel1 = nullptr;  // start
  QWidget *Panel7 = nullptr;  // Java folder
  QWidget *Panel5 = nullptr;  // Java download
  QWidget *Panel9 = nullptr;  // execution
  QWidget *Panel4 = nullptr;  // settings
  QLabel *Label1 = nullptr;   // version line
  QLabel *Label2 = nullptr;   // "Java"
  QLabel *Label21 = nullptr;  // Java message
  QLabel *Label22 = nullptr;  // game archive message
  QLabel *LinkLabel = nullptr;
  QComboBox *Edit1 = nullptr;
  QPlainTextEdit *Memo1 = nullptr;
  QCheckBox *CheckBox1 = nullptr;  // show the console
  QCheckBox *CheckBox2 = nullptr;  // no sound
  QCheckBox *CheckBox3 = nullptr;  // full screen
  QCheckBox *CheckBox4 = nullptr;  // debug
  QTimer *Timer1 = nullptr;
  TPtyConsole *ConsoleOutput = nullptr;
  TConsoleWindow *ConsoleWindow = nullptr;

protected:
  void showEvent(QShowEvent *e) override;
  void closeEvent(QCloseEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;

private:
  void BuildWindow();
  QWidget *MakeHeadedPanel(const QString &heading, int height, QWidget **content);
  TPaintButton *MakeButton(int tag, QWidget *parent, int left, int top, int width, int height);
  QLabel *MakeLabel(QWidget *parent, const QString &text, int left, int top);
  void LayoutPanels();
  std::vector<QWidget *> StackedChildren() const;

  QStringList FArguments;
  bool FShown = false;
  bool FClosed = false;
  std::array<QString, 10> FButtonCaption;
  std::array<bool, 10> FButtonEnabled{};
  std::vector<TPaintButton *> FButtons;
  TPaintButton *FPressedButton = nullptr;
  QString FShellCommand;
  QPointer<CAsynchronousChildWaitThread> FWaitThread;
};

}  // namespace launcher
