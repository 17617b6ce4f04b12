#pragma once
#include <QDockWidget>
#include <string>
#include <vector>

#include "world/projectcheck.h"
#include "world/projectsearch.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTreeView;

// The dock of the project check's problems and of the places a usage search or
// a text search found. Each list is sortable by its columns; Enter or a double
// click on a row asks the window to jump to its place.
class TProblemsDock : public QDockWidget {
  Q_OBJECT
public:
  explicit TProblemsDock(QWidget *parent = nullptr);

  // The whole list of problems.
  void ShowProblems(std::vector<TProblem> problems);
  // The problems of one check unit replaced by a fresh check of it.
  void ReplaceUnit(const std::string &unit, std::vector<TProblem> problems);
  const std::vector<TProblem> &Problems() const { return FProblems; }
  // A whole check has filled the list once: later edits check their part again.
  bool Checked() const { return FChecked; }
  int Errors() const;
  int Warnings() const;

  // Found places under a title ("Usages of Stone floor: 12"), on the results page.
  void ShowResults(const QString &title, std::vector<TFoundPlace> found);
  const std::vector<TFoundPlace> &Results() const { return FResults; }

  // The pages.
  void ShowProblemsPage();
  void ShowResultsPage();
  bool ProblemsPageShown() const;

  QTabWidget *Pages = nullptr;
  QTreeView *ProblemList = nullptr;  // severity, place, message
  QTreeView *ResultList = nullptr;   // place, what
  QLabel *ResultTitle = nullptr;
  // "Find in project": the text and its options, above the found places.
  QLineEdit *FindEdit = nullptr;
  QCheckBox *CaseSensitiveBox = nullptr;
  QCheckBox *WholeWordBox = nullptr;
  QPushButton *FindButton = nullptr;
  // Shows the found page with the search text selected, ready to type.
  void StartSearch();

signals:
  void JumpTo(const TProblemPlace &place);
  void CountsChanged(int errors, int warnings);
  void SearchRequested(const QString &text, bool caseSensitive, bool wholeWord);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void FillProblems();
  void Reveal();
  bool FShownOnce = false;
  void Activate(QTreeView *view, const QModelIndex &index);
  std::vector<TProblem> FProblems;
  bool FChecked = false;
  std::vector<TFoundPlace> FResults;
  QStandardItemModel *FProblemModel = nullptr;
  QStandardItemModel *FResultModel = nullptr;
};
