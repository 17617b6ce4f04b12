#pragma once
#include "defs/propertiestablemodel.h"
#include "platform/textcodec.h"

// The parameters editor's grid over its properties table: the table's visible
// rows, columns name and value. The table is the data; the model only
// translates its notifications and writes grid edits into the table's edit
// buffer, as a data-aware grid does.
class TParamTableModel : public TPropertiesTableModel {
  Q_OBJECT
public:
  explicit TParamTableModel(TPropertiesTable &table, QObject *parent = nullptr);

  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;

  // The form the list's file stores its texts in: typed text it cannot hold is
  // refused with a message instead of being written into the table.
  TextForm StoredForm = TextForm::Delimited;
};
