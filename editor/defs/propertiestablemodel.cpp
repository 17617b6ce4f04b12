/*
 * Keeps in FRows the visible row count the view was last told, and turns the table's insert,
 * remove and reset signals into full model resets, each followed by tableReset.
 */
#include "defs/propertiestablemodel.h"

#include "defs/propertiestable.h"

TPropertiesTableModel::TPropertiesTableModel(TPropertiesTable &table, QObject *parent)
    : QAbstractTableModel(parent), FTable(table), FRows(table.RecordCount()) {
  auto reset = [this] {
    beginResetModel();
    FRows = FTable.RecordCount();
    endResetModel();
    emit tableReset();
  };
  connect(&FTable, &TPropertiesTable::rowsReset, this, reset);
  connect(&FTable, &TPropertiesTable::rowInserted, this, reset);
  connect(&FTable, &TPropertiesTable::rowRemoved, this, reset);
  // If the count has drifted from the table's, the model resets; otherwise an in-range row gets
  // dataChanged over both columns.
  connect(&FTable, &TPropertiesTable::rowChanged, this, [this, reset](int row) {
    if (FRows != FTable.RecordCount()) reset();
    else if (row >= 0 && row < FRows) emit dataChanged(index(row, ColName), index(row, ColValue));
  });
}

int TPropertiesTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : FRows; }
int TPropertiesTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 2; }
