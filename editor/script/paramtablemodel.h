#pragma once
#include <QAbstractTableModel>

#include "platform/textcodec.h"

class TPropertiesTable;

// The parameters editor's grid over its properties table: the table's visible
// rows, columns name and value. The table is the data; the model only
// translates its notifications and writes grid edits into the table's edit
// buffer, as a data-aware grid does. Every change of shape is a reset: the
// lists it shows are small, and the view's current row is set again from the
// table afterwards.
class TParamTableModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Column { ColName = 0, ColValue = 1 };
  explicit TParamTableModel(TPropertiesTable &table, QObject *parent = nullptr);

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;

  TPropertiesTable &Table() const { return FTable; }
  // The form the list's file stores its texts in: typed text it cannot hold is
  // refused with a message instead of being written into the table.
  TextForm StoredForm = TextForm::Delimited;

signals:
  // After a reset: the view should select the table's current row again.
  void tableReset();

private:
  TPropertiesTable &FTable;
  int FRows = 0;  // row count the view knows
};
