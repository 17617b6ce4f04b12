/*
 * Presents a properties table as a two-column model, name and value, and supplies the value cell's
 * editors. The model reads each visible row from the table and treats a name starting with "+" as
 * a header. It writes an edit by encoding the typed text, checking its size and putting the bytes
 * into the table's edit buffer, and it reports to the window through the Committed, Refused and
 * Reverted callbacks. The delegate asks EditorFor which editor a row gets, fills it with the full
 * value, and passes its text back through setModelData. Its "..." button commits any typing,
 * closes the editor and then calls EllipsisClicked.
 */
#include "tpropertiesgrid.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include "defs/propertiestable.h"
#include "platform/textcodec.h"

TPropertiesGridModel::TPropertiesGridModel(TPropertiesTable &table, QObject *parent) : TPropertiesTableModel(table, parent) {}

// Drops CR and LF and stops at 50 characters; for example, "ab\r\ncd" shows as "abcd".
QString TPropertiesGridModel::ShownValue(const QString &value) {
  QString out;
  out.reserve(50);
  for (QChar c : value) {
    if (c == '\r' || c == '\n') continue;
    out += c;
    if (out.size() >= 50) break;
  }
  return out;
}

static bool IsHeader(const TTableRow &row) { return !row.name.empty() && row.name[0] == '+'; }

QVariant TPropertiesGridModel::data(const QModelIndex &index, int role) const {
  // Rows past the table's record count give no data.
  if (!index.isValid() || index.row() >= FTable.RecordCount()) return QVariant();
  const TTableRow &row = FTable.ShownRow(index.row());
  switch (role) {
    case Qt::DisplayRole:
      // Grouped rows that are not headers are indented by three spaces in the name column.
      if (index.column() == ColName) return (row.grp != 0 && !IsHeader(row) ? QStringLiteral("   ") : QString()) + ToDisplay(row.name);
      // A header row shows no value; the delegate paints a bar there instead.
      return IsHeader(row) ? QString() : ShownValue(ToDisplay(row.value));
    case Qt::EditRole:
    case FullValueRole:
      // Editors start from the whole text, not from the shortened one the cell displays.
      return ToDisplay(index.column() == ColName ? row.name : row.value);
    case Qt::ToolTipRole:
      // The tooltip shows the value up to 2000 characters.
      return index.column() == ColValue && !IsHeader(row) ? ToDisplay(row.value).left(2000) : QVariant();
    case Qt::FontRole:
      if (IsHeader(row)) {
        QFont f = QApplication::font();
        f.setBold(true);
        return f;
      }
      return QVariant();
    case HeaderRole:
      return IsHeader(row);
    default:
      return QVariant();
  }
}

bool TPropertiesGridModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (!index.isValid() || role != Qt::EditRole || index.column() != ColValue) return false;
  // Only the table's current record can be written, since the edit buffer belongs to it.
  if (index.row() >= FTable.RecordCount() || FTable.RecNo() != index.row()) return false;
  const QString text = value.toString();
  // An untouched cell keeps its bytes and stores nothing; a refused text
  // left as it was is checked again, so it is never taken for the value.
  if (ToDisplay(FTable.ShownRow(index.row()).value) == text) {
    // An unchanged text still hands an edit already in progress to the window, so it is posted.
    if (FTable.Editing() && Committed) Committed();
    return true;
  }
  std::string bytes;
  QString error;
  // Either the encoding fails, or the encoded size is refused with a non-empty message; Refused
  // then gets the message and the typed text. Without FormOfRows, the Delimited form is used.
  if (!EncodeTyped(text, TextRole::Value, FormOfRows ? FormOfRows() : TextForm::Delimited, bytes, &error) ||
      !(error = TPropertiesTable::ValueSizeRefusal(bytes.size())).isEmpty()) {
    if (Refused) Refused(error, text);
    return false;
  }
  if (!FTable.Editing()) FTable.Edit();
  // If the table could not enter editing, nothing is stored.
  if (!FTable.Editing()) return false;
  FTable.SetValue(bytes);
  if (Committed) Committed();
  return true;
}

void TPropertiesGridModel::revert() {
  // Only forwards to the window.
  if (Reverted) Reverted();
}

QVariant TPropertiesGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
  // Any section other than the name column is labelled "value".
  return section == ColName ? QStringLiteral("name") : QStringLiteral("value");
}

Qt::ItemFlags TPropertiesGridModel::flags(const QModelIndex &index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Only value cells can be edited, and only when ValueEditable is set and returns true for the
  // row.
  if (index.column() == ColValue && ValueEditable && ValueEditable(index.row())) f |= Qt::ItemIsEditable;
  return f;
}

// ---------------------------------------------------------------- delegate

namespace {
// A value line with a "..." button at its right.
class TEllipsisEditor : public QWidget {
public:
  explicit TEllipsisEditor(QWidget *parent) : QWidget(parent) {
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    Line = new QLineEdit(this);
    Line->setFrame(false);
    Line->setAccessibleName("Value");
    Button = new QToolButton(this);
    Button->setText("...");
    Button->setAccessibleName("Edit value");
    Button->setToolTip("Edit value (Ctrl+Enter)");
    // The button never takes focus, so focus stays in the line while the button is pressed.
    Button->setFocusPolicy(Qt::NoFocus);
    Button->setCursor(Qt::ArrowCursor);
    l->addWidget(Line, 1);
    l->addWidget(Button);
    setFocusProxy(Line);
    // The filled background hides the cell's own text under the editor.
    setAutoFillBackground(true);
  }
  QLineEdit *Line;
  QToolButton *Button;
};
}  // namespace

QWidget *TPropertiesDelegate::EllipsisEditor(QWidget *parent, int row, bool readOnly) const {
  auto *e = new TEllipsisEditor(parent);
  e->Line->setReadOnly(readOnly);
  // createEditor is const, but emitting the delegate's signals and connecting to it need a
  // non-const pointer.
  auto *self = const_cast<TPropertiesDelegate *>(this);
  QObject::connect(e->Button, &QToolButton::clicked, self, [self, e, row] {
    // What was typed goes in first, so the chooser starts from it.
    if (!e->Line->isReadOnly()) emit self->commitData(e);
    emit self->closeEditor(e, QAbstractItemDelegate::NoHint);
    // EllipsisClicked runs later, from the event loop, after the editor has been closed. The
    // deferred call captures only the delegate and the row, not the editor.
    QTimer::singleShot(0, self, [self, row] {
      if (self->EllipsisClicked) self->EllipsisClicked(row);
    });
  });
  return e;
}

QWidget *TPropertiesDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                           const QModelIndex &index) const {
  if (index.column() != TPropertiesGridModel::ColValue) return nullptr;
  const TValueEditor how = EditorFor ? EditorFor(index.row()) : TValueEditor{};
  // A value of several lines keeps its lines: only "..." edits it.
  const bool multiLine = index.data(TPropertiesGridModel::FullValueRole).toString().contains('\n');
  switch (how.kind) {
    case TValueEditor::None:
      return nullptr;
    case TValueEditor::Choice:
      if (!multiLine) {
        auto *box = new QComboBox(parent);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMaxVisibleItems(20);
        box->addItems(how.choices);
        box->setAccessibleName("Value");
        // Without typing, the box can only pick one of its rows.
        if (!how.typing) box->lineEdit()->setReadOnly(true);
        return box;
      }
      // A choice whose value has several lines gets the read-only "..." editor instead.
      [[fallthrough]];
    case TValueEditor::Ellipsis:
      // The line is read-only when the row takes no typing or the value has several lines.
      return EllipsisEditor(parent, index.row(), !how.typing || multiLine);
    case TValueEditor::Line:
    default: {
      // A multi-line value would lose its line breaks in a one-line edit, so it gets a read-only
      // line with "..." instead.
      if (multiLine) return EllipsisEditor(parent, index.row(), true);
      auto *line = new QLineEdit(parent);
      line->setFrame(false);
      line->setAccessibleName("Value");
      line->setReadOnly(!how.typing);
      return line;
    }
  }
}

void TPropertiesDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
  const QString text = index.data(TPropertiesGridModel::FullValueRole).toString();
  // Typing replaces the value, as in a grid cell.
  if (auto *box = qobject_cast<QComboBox *>(editor)) {
    box->setEditText(text);
    box->lineEdit()->selectAll();
  } else if (auto *e = dynamic_cast<TEllipsisEditor *>(editor)) {
    // A read-only line shows the shortened value; it is never written back, so the short text
    // cannot replace the value.
    e->Line->setText(e->Line->isReadOnly() ? TPropertiesGridModel::ShownValue(text) : text);
    e->Line->selectAll();
  } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
    line->setText(text);
  }
}

void TPropertiesDelegate::SetEditorText(QWidget *editor, const QString &text) {
  QLineEdit *line = nullptr;
  // The ellipsis editor is a plain QWidget, so its line is reached through the member rather than
  // by a cast.
  if (auto *box = qobject_cast<QComboBox *>(editor)) line = box->lineEdit();
  else if (auto *e = dynamic_cast<TEllipsisEditor *>(editor)) line = e->Line;
  else line = qobject_cast<QLineEdit *>(editor);
  // A read-only editor is left as it is.
  if (!line || line->isReadOnly()) return;
  line->setText(text);
  line->selectAll();
}

void TPropertiesDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const {
  QString text;
  // A read-only editor writes nothing back. The others pass their text to setData, where it is
  // encoded and checked.
  if (auto *box = qobject_cast<QComboBox *>(editor)) {
    if (box->lineEdit() && box->lineEdit()->isReadOnly()) return;
    text = box->currentText();
  } else if (auto *e = dynamic_cast<TEllipsisEditor *>(editor)) {
    if (e->Line->isReadOnly()) return;
    text = e->Line->text();
  } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
    if (line->isReadOnly()) return;
    text = line->text();
  } else {
    return;
  }
  model->setData(index, text, Qt::EditRole);
}

void TPropertiesDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                               const QModelIndex &) const {
  // The editor covers exactly the cell.
  editor->setGeometry(option.rect);
}

void TPropertiesDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
  if (index.column() == TPropertiesGridModel::ColValue && index.data(TPropertiesGridModel::HeaderRole).toBool()) {
    // One raised bar across the value column of a header row.
    const QRect r = option.rect;
    const QPalette &pal = option.palette;
    painter->save();
    // The fill reaches one pixel beyond the cell to the left, the right and the bottom, so the
    // bars of neighbouring header rows join up.
    painter->fillRect(r.adjusted(-1, 0, 1, 1), pal.color(QPalette::Button));
    painter->setPen(pal.color(QPalette::Light));
    // A light top edge and dark right and bottom edges make the bar look raised. The top and
    // bottom lines start two pixels left of the cell.
    painter->drawLine(r.left() - 2, r.top(), r.right(), r.top());
    painter->setPen(pal.color(QPalette::Dark));
    painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
    painter->drawLine(r.right(), r.bottom(), r.left() - 2, r.bottom());
    painter->restore();
    return;
  }
  // Every other cell is painted the standard way.
  QStyledItemDelegate::paint(painter, option, index);
}
