#pragma once
#include "defs/propertiestablemodel.h"
#include "platform/textcodec.h"
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>
#include <string>

class TPropertiesTable;

// The main window's properties grid over its table: the table's visible rows,
// columns name and value. Header rows ("+" names) are bold with a raised bar
// across the value column, grouped rows are indented, and a value shows as its
// first 50 characters without line breaks. The table is the data; edits go into
// its edit buffer, as in a data-aware grid.
class TPropertiesGridModel : public TPropertiesTableModel {
  Q_OBJECT
public:
  // The full value of a row (EditRole shows the same for the value column).
  static constexpr int FullValueRole = Qt::UserRole + 1;
  static constexpr int HeaderRole = Qt::UserRole + 2;

  explicit TPropertiesGridModel(TPropertiesTable &table, QObject *parent = nullptr);

  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  // Escape in a cell editor: the row's pending edit goes, its stored value shows again.
  void revert() override;

  // The text a value cell shows: line breaks left out, at most 50 characters.
  static QString ShownValue(const QString &value);

  // Whether the value of a row accepts typing (set by the window per row).
  std::function<bool(int row)> ValueEditable;
  // Called after a cell edit went into the edit buffer: the window posts it.
  std::function<void()> Committed;
  // How the rows' list stores its texts, and where a refused text is reported:
  // typed text is encoded in the game's code page and refused where it is typed.
  std::function<TextForm()> FormOfRows;
  std::function<void(const QString &message, const QString &typed)> Refused;
  // Escape left a cell editor: the window drops the row's pending edit.
  std::function<void()> Reverted;
};

// How the value cell of the current row is edited.
struct TValueEditor {
  enum Kind { None, Line, Choice, Ellipsis };
  Kind kind = Line;
  bool typing = true;     // the text accepts typing
  QStringList choices;    // Choice: the drop-down rows
};

// Picks the editor of a value cell: an editable choice box of 20 rows, a line
// with a "..." button (read-only on the events page or for values of several
// lines), or a plain line.
class TPropertiesDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit TPropertiesDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}

  std::function<TValueEditor(int row)> EditorFor;
  // The "..." button of a row was pressed.
  std::function<void(int row)> EllipsisClicked;

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

  // Puts a text into an open cell editor, selected, so typing replaces it.
  static void SetEditorText(QWidget *editor, const QString &text);

private:
  // A line with a "..." button; the button hands the row to EllipsisClicked.
  QWidget *EllipsisEditor(QWidget *parent, int row, bool readOnly) const;
};
