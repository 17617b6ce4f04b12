#pragma once
#include <QDialog>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

// "Select replace": asked while a map is read when it names a library element
// that no longer exists. Created once and kept, so "Remove all missing" stays
// ticked for the rest of the run once the user ticks it. The form has no
// handlers of its own; AskReplacement drives it.
class TForm2 : public QDialog {
  Q_OBJECT
public:
  explicit TForm2(QWidget *parent = nullptr);

  // The question for one missing name: -1 for none, else the position of the
  // chosen element. `elements` are the list's names with their positions.
  // `offerCancel` (a paste, which can still be given up): a Cancel button and
  // Escape answer CancelAnswer, and "Remove all missing", which is about
  // reading maps, is neither shown nor followed.
  static constexpr int CancelAnswer = -2;
  int AskReplacement(const std::string &typeWord, const std::string &name,
                     const std::vector<std::pair<std::string, int>> &elements, bool offerCancel = false);

  QFrame *Panel2;
  QLabel *Label1;
  QLabel *Label2;
  QListWidget *ListBox1;
  QFrame *Panel1;
  QCheckBox *CheckBox1;
  QPushButton *BitBtn1;
  QPushButton *BitBtn2;
  QPushButton *BitBtn3;  // "Cancel", shown only when offered
};

// Makes the model ask through `form` whenever a map names a missing element.
// `around` (optional) runs each question that is shown: it calls `ask` and
// returns its answer (the editor's start hides its splash meanwhile). While
// the dialog service is scripted (tests) the question is its Choice: the
// list's names in order, then "None".
using TAroundQuestion = std::function<int(const std::function<int()> &ask)>;
void InstallReplacementDialog(TForm2 *form, TAroundQuestion around = nullptr);
