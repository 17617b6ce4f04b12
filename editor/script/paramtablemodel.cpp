#include "paramtablemodel.h"

#include <QWidget>

#include "defs/propertiestable.h"
#include "platform/dialogservice.h"
#include "platform/textcodec.h"

TParamTableModel::TParamTableModel(TPropertiesTable &table, QObject *parent) : TPropertiesTableModel(table, parent) {}

QVariant TParamTableModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= FTable.RecordCount()) return QVariant();
  if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole) return QVariant();
  const TTableRow &row = FTable.ShownRow(index.row());
  if (index.column() == ColName) return ToDisplay(row.name);
  QString value = ToDisplay(row.value);
  // A value of several lines shows its first line in the grid; the tip and the
  // memo below show all of it.
  if (role == Qt::DisplayRole) {
    const qsizetype nl = value.indexOf('\n');
    if (nl >= 0) value = value.left(nl).remove('\r') + QStringLiteral(" \u2026");
  }
  return value;
}

bool TParamTableModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (!index.isValid() || role != Qt::EditRole || index.row() >= FTable.RecordCount()) return false;
  const QString text = value.toString();
  const TTableRow &shown = FTable.ShownRow(index.row());
  const std::string &old = index.column() == ColName ? shown.name : shown.value;
  // An untouched cell keeps its bytes.
  if (ToDisplay(old) == text) return true;
  // The grid edits the table's current row only; moving is the dialog's job.
  if (FTable.RecNo() != index.row()) return false;
  std::string bytes;
  QString error;
  if (!EncodeTyped(text, index.column() == ColName ? TextRole::Name : TextRole::Value, StoredForm, bytes, &error) ||
      (index.column() != ColName && !(error = TPropertiesTable::ValueSizeRefusal(bytes.size())).isEmpty())) {
    DialogService::instance().ShowError(qobject_cast<QWidget *>(QObject::parent()), error);
    return false;
  }
  if (!FTable.Editing()) FTable.Edit();
  if (index.column() == ColName)
    FTable.SetName(TPropertiesTable::CutToField(bytes, TPropertiesTable::NameSize));
  else
    FTable.SetValue(bytes);
  return true;
}

QVariant TParamTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
  return section == ColName ? QStringLiteral("Name") : QStringLiteral("Value");
}

Qt::ItemFlags TParamTableModel::flags(const QModelIndex &index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // A value of several lines is edited in the memo, where its lines survive.
  if (index.column() == ColName ||
      (index.row() < FTable.RecordCount() && FTable.ShownRow(index.row()).value.find('\n') == std::string::npos))
    f |= Qt::ItemIsEditable;
  return f;
}
