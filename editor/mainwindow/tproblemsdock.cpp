/*
 * Shows the project check's problems and a search's found places as two sortable lists on tabs.
 * Each list is backed by a QStandardItemModel filled from the vectors FProblems and FResults. Each
 * row's first cell carries its index into its vector (PlaceRole), so after any sort Activate still
 * finds the right item and emits JumpTo with a copy of its place. ShowProblems replaces the whole
 * list and ReplaceUnit swaps one unit's problems in place; both refill through FillProblems, which
 * keeps the sort and current row and reports the counts. The Found tab also holds the search row
 * that emits SearchRequested.
 */
#include "tproblemsdock.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/textcodec.h"

namespace {
constexpr int PlaceRole = Qt::UserRole;      // position in the dock's vector
// Both models sort by this role, not by the shown text, so a column can sort by a numeric key.
constexpr int SortRole = Qt::UserRole + 1;   // what the column sorts by

QTreeView *NewList(QWidget *parent, const char *name, const QString &accessible) {
  auto *v = new QTreeView(parent);
  v->setObjectName(name);
  v->setAccessibleName(accessible);
  v->setRootIsDecorated(false);
  v->setUniformRowHeights(true);
  v->setSortingEnabled(true);
  v->setAlternatingRowColors(true);
  v->setSelectionBehavior(QAbstractItemView::SelectRows);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->header()->setStretchLastSection(true);
  return v;
}

// Without an explicit key, a cell sorts by its own text.
QStandardItem *Cell(const QString &text, const QVariant &sort = QVariant()) {
  auto *i = new QStandardItem(text);
  i->setEditable(false);
  i->setData(sort.isValid() ? sort : QVariant(text), SortRole);
  return i;
}
}  // namespace

TProblemsDock::TProblemsDock(QWidget *parent) : QDockWidget(QStringLiteral("Problems"), parent) {
  setObjectName("ProblemsDock");
  setAccessibleName("Problems");
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  Pages = new QTabWidget(this);
  Pages->setObjectName("ProblemsPages");
  Pages->setDocumentMode(true);
  Pages->tabBar()->setUsesScrollButtons(false);

  ProblemList = NewList(Pages, "ProblemList", "Problems");
  FProblemModel = new QStandardItemModel(0, 3, this);
  FProblemModel->setHorizontalHeaderLabels({"Severity", "Place", "Message"});
  FProblemModel->setSortRole(SortRole);
  ProblemList->setModel(FProblemModel);
  ProblemList->setColumnWidth(0, 80);
  ProblemList->setColumnWidth(1, 300);
  ProblemList->sortByColumn(-1, Qt::AscendingOrder);  // the check's own order until a header is clicked
  Pages->addTab(ProblemList, "Problems");

  auto *results = new QWidget(Pages);
  auto *layout = new QVBoxLayout(results);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto *searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(4, 2, 4, 0);
  auto *findLabel = new QLabel("Find in project:", results);
  FindEdit = new QLineEdit(results);
  FindEdit->setObjectName("FindEdit");
  FindEdit->setAccessibleName("Find in project");
  findLabel->setBuddy(FindEdit);
  CaseSensitiveBox = new QCheckBox("&Case sensitive", results);
  CaseSensitiveBox->setObjectName("CaseSensitiveBox");
  WholeWordBox = new QCheckBox("&Whole word", results);
  WholeWordBox->setObjectName("WholeWordBox");
  FindButton = new QPushButton("Find", results);
  FindButton->setObjectName("FindButton");
  searchRow->addWidget(findLabel);
  searchRow->addWidget(FindEdit, 1);
  searchRow->addWidget(CaseSensitiveBox);
  searchRow->addWidget(WholeWordBox);
  searchRow->addWidget(FindButton);
  layout->addLayout(searchRow);
  // Enter in the text and the Find button both run this; an empty text emits nothing.
  auto search = [this] {
    if (!FindEdit->text().isEmpty())
      emit SearchRequested(FindEdit->text(), CaseSensitiveBox->isChecked(), WholeWordBox->isChecked());
  };
  connect(FindEdit, &QLineEdit::returnPressed, this, search);
  connect(FindButton, &QPushButton::clicked, this, search);
  ResultTitle = new QLabel(results);
  ResultTitle->setObjectName("ResultTitle");
  ResultTitle->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(ResultTitle);
  ResultList = NewList(results, "ResultList", "Found places");
  FResultModel = new QStandardItemModel(0, 2, this);
  FResultModel->setHorizontalHeaderLabels({"Place", "Found"});
  FResultModel->setSortRole(SortRole);
  ResultList->setModel(FResultModel);
  ResultList->setColumnWidth(0, 340);
  ResultList->sortByColumn(-1, Qt::AscendingOrder);
  layout->addWidget(ResultList, 1);
  Pages->addTab(results, "Found");
  setWidget(Pages);

  // The event filter makes Enter activate the current row; a double click does the same.
  for (QTreeView *v : {ProblemList, ResultList}) {
    v->installEventFilter(this);
    connect(v, &QTreeView::doubleClicked, this, [this, v](const QModelIndex &i) { Activate(v, i); });
  }
}

int TProblemsDock::Errors() const {
  return int(std::count_if(FProblems.begin(), FProblems.end(), [](const TProblem &p) { return p.Error; }));
}
// Every problem that is not an error counts as a warning.
int TProblemsDock::Warnings() const { return int(FProblems.size()) - Errors(); }

void TProblemsDock::ShowProblems(std::vector<TProblem> problems) {
  FProblems = std::move(problems);
  // Nothing in this file sets FChecked back to false.
  FChecked = true;
  FillProblems();
}

void TProblemsDock::ReplaceUnit(const std::string &unit, std::vector<TProblem> problems) {
  // The unit's problems keep their place in the list: the fresh ones go where
  // the first old one stood (or to the end).
  auto first = std::find_if(FProblems.begin(), FProblems.end(), [&](const TProblem &p) { return p.Unit == unit; });
  // If the unit has no problems yet, first is end and at equals size, so the new ones are
  // appended. No problem before at belongs to the unit, so erasing leaves at pointing at the same
  // spot. For example, [A, B1, C, B2] with unit B gives at = 1, then [A, C], then [A, B', B'', C].
  const size_t at = size_t(first - FProblems.begin());
  FProblems.erase(std::remove_if(FProblems.begin(), FProblems.end(), [&](const TProblem &p) { return p.Unit == unit; }),
                  FProblems.end());
  FProblems.insert(FProblems.begin() + std::ptrdiff_t(std::min(at, FProblems.size())),
                   std::make_move_iterator(problems.begin()), std::make_move_iterator(problems.end()));
  FillProblems();
}

void TProblemsDock::FillProblems() {
  // The current row and the sort header are read before the model is cleared, so both can be
  // restored after the refill.
  const QModelIndex current = ProblemList->currentIndex();
  const int currentRow = current.isValid() ? current.row() : 0;
  const int sortColumn = ProblemList->header()->sortIndicatorSection();
  const Qt::SortOrder order = ProblemList->header()->sortIndicatorOrder();
  // Sorting is off while filling so each row stays at its index i as it is set; the chosen sort is
  // applied once at the end.
  ProblemList->setSortingEnabled(false);
  FProblemModel->removeRows(0, FProblemModel->rowCount());
  FProblemModel->setRowCount(int(FProblems.size()));
  for (size_t i = 0; i < FProblems.size(); ++i) {
    const TProblem &p = FProblems[i];
    // Errors sort before warnings; within one severity the check's order stays.
    QStandardItem *severity = Cell(p.Error ? "Error" : "Warning", qlonglong((p.Error ? 0 : 1LL << 32) + qlonglong(i)));
    // Only column 0 carries the index; Activate reads it from there whichever cell was used.
    severity->setData(qulonglong(i), PlaceRole);
    FProblemModel->setItem(int(i), 0, severity);
    FProblemModel->setItem(int(i), 1, Cell(ToDisplay(p.Place.Text())));
    FProblemModel->setItem(int(i), 2, Cell(ToDisplay(p.Message)));
  }
  ProblemList->setSortingEnabled(true);
  // A sort is applied again only if a header was chosen; -1 leaves the check's order.
  if (sortColumn >= 0 && sortColumn < 3) FProblemModel->sort(sortColumn, order);
  if (FProblemModel->rowCount() > 0)
    ProblemList->setCurrentIndex(FProblemModel->index(std::min(currentRow, FProblemModel->rowCount() - 1), 0));
  emit CountsChanged(Errors(), Warnings());
}

void TProblemsDock::ShowResults(const QString &title, std::vector<TFoundPlace> found) {
  FResults = std::move(found);
  ResultTitle->setText(title);
  ResultList->setSortingEnabled(false);
  FResultModel->removeRows(0, FResultModel->rowCount());
  FResultModel->setRowCount(int(FResults.size()));
  for (size_t i = 0; i < FResults.size(); ++i) {
    // The Place column sorts by the found order, not alphabetically.
    QStandardItem *place = Cell(ToDisplay(FResults[i].Place.Text()), qlonglong(i));
    place->setData(qulonglong(i), PlaceRole);
    FResultModel->setItem(int(i), 0, place);
    FResultModel->setItem(int(i), 1, Cell(ToDisplay(FResults[i].What)));
  }
  ResultList->setSortingEnabled(true);
  // The sort indicator is reset for each new set of results, so they first appear in the search's
  // order.
  ResultList->sortByColumn(-1, Qt::AscendingOrder);
  if (!FResults.empty()) ResultList->setCurrentIndex(FResultModel->index(0, 0));
  ShowResultsPage();
}

void TProblemsDock::Reveal() {
  // Only the first showing resizes the dock; after that, any size the user gives it is kept.
  const bool first = !FShownOnce;
  FShownOnce = true;
  show();
  raise();
  // A list a few rows high under the map and the code, not half the window.
  if (first)
    if (auto *window = qobject_cast<QMainWindow *>(parentWidget()))
      window->resizeDocks({this}, {std::max(120, window->height() / 5)}, Qt::Vertical);
}

void TProblemsDock::ShowProblemsPage() {
  Reveal();
  Pages->setCurrentIndex(0);
  ProblemList->setFocus();
}
void TProblemsDock::ShowResultsPage() {
  Reveal();
  Pages->setCurrentIndex(1);
  ResultList->setFocus();
}
void TProblemsDock::StartSearch() {
  Reveal();
  Pages->setCurrentIndex(1);
  FindEdit->setFocus();
  FindEdit->selectAll();
}

bool TProblemsDock::ProblemsPageShown() const { return isVisible() && Pages->currentIndex() == 0; }

void TProblemsDock::Activate(QTreeView *view, const QModelIndex &index) {
  if (!index.isValid()) return;
  // Whichever column was used, the index is read from column 0 of the same row.
  const QModelIndex first = index.sibling(index.row(), 0);
  // The index points into the vector whatever order the view shows, and the checks below ignore an
  // out-of-range one.
  const size_t i = size_t(first.data(PlaceRole).toULongLong());
  // A copy: the jump may check again and refill the list under it.
  if (view == ProblemList && i < FProblems.size()) {
    const TProblemPlace place = FProblems[i].Place;
    emit JumpTo(place);
  } else if (view == ResultList && i < FResults.size()) {
    const TProblemPlace place = FResults[i].Place;
    emit JumpTo(place);
  }
}

bool TProblemsDock::eventFilter(QObject *watched, QEvent *event) {
  // Return or Enter in either list activates its current row, and the key is consumed. Any other
  // event goes to the base class.
  if (event->type() == QEvent::KeyPress && (watched == ProblemList || watched == ResultList)) {
    const auto *k = static_cast<QKeyEvent *>(event);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      auto *view = static_cast<QTreeView *>(watched);
      Activate(view, view->currentIndex());
      return true;
    }
  }
  return QDockWidget::eventFilter(watched, event);
}
