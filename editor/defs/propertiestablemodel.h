#pragma once
#include <QAbstractTableModel>

class TPropertiesTable;

// The base of the grids' models over a properties table: its visible rows in
// two columns, name and value. The table is the data; the model translates its
// notifications. Every change of shape is a reset: the lists shown are small,
// and the view's current row is set again from the table afterwards.
class TPropertiesTableModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Column { ColName = 0, ColValue = 1 };
  explicit TPropertiesTableModel(TPropertiesTable &table, QObject *parent = nullptr);

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  TPropertiesTable &Table() const { return FTable; }

signals:
  // After a reset: the view should select the table's current row again.
  void tableReset();

protected:
  TPropertiesTable &FTable;
  int FRows = 0;  // row count the view knows
};
