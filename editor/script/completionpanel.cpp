/*
 * Backs the completion popup: a list model whose rows each point at either a function catalogue
 * entry or a name, a delegate that paints each row in coloured pieces, and the rich text of the
 * panel beside the list. SetItems replaces the whole list with one model reset. The delegate then
 * asks the model, through EntryAt, which entry a row stands for, and paints names and functions
 * differently. The model keeps the catalogue pointer without owning it, so the catalogue must
 * outlive the items set with it.
 */
#include "completionpanel.h"

#include <QApplication>
#include <QPainter>

#include "lang/functioncatalogue.h"
#include "platform/textcodec.h"

void TCompletionModel::SetItems(std::vector<TCompletionItem> items, const TFunctionCatalogue *catalogue) {
  // A reset rather than row inserts: views drop their rows at once and no per-row signals are
  // sent.
  beginResetModel();
  FItems = std::move(items);
  FCatalogue = catalogue;
  endResetModel();
}

const TCatalogueEntry *TCompletionModel::EntryAt(int row) const {
  // Name rows have no catalogue position, so they answer null even when a catalogue is set;
  // IndexPos is passed to At without a range check.
  if (!FCatalogue || row < 0 || row >= int(FItems.size()) || FItems[size_t(row)].IsName()) return nullptr;
  return &FCatalogue->At(FItems[size_t(row)].IndexPos);
}

int TCompletionModel::rowCount(const QModelIndex &parent) const {
  // A flat list: only the invisible root has children.
  return parent.isValid() ? 0 : int(FItems.size());
}

QVariant TCompletionModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= int(FItems.size())) return QVariant();
  const TCompletionItem &item = FItems[size_t(index.row())];
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
    if (item.IsName()) return item.Name;
    // A function row needs the catalogue to find its name; without one it has no text.
    return FCatalogue ? item.Text(*FCatalogue) : QVariant();
  }
  return QVariant();
}

// ------------------------------------------------------------------ drawing

TCompletionDelegate::TCompletionDelegate(const TCompletionModel &model, QObject *parent)
    : QStyledItemDelegate(parent), FModel(model) {}

const QColor &TCompletionDelegate::ClassColour(bool selected) {
  static const QColor silver(0xC0, 0xC0, 0xC0), grey(0x80, 0x80, 0x80);
  return selected ? silver : grey;
}

const QColor &TCompletionDelegate::ClassReturnColour() {
  static const QColor teal(0x00, 0x80, 0x80);
  return teal;
}

// Every row is ItemHeight pixels high and as wide as the view gives.
QSize TCompletionDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
  return QSize(option.rect.width(), ItemHeight);
}

void TCompletionDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const {
  const bool selected = option.state & QStyle::State_Selected;
  const QPalette &pal = option.palette;
  const QRect r = option.rect;
  painter->save();
  // The background is filled here, so the style's own selection drawing is not used.
  painter->fillRect(r, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
  QFont font = option.font;
  font.setBold(false);
  painter->setFont(font);
  const int top = r.top() + 1;
  int x = r.left() + 1;
  // Writes a piece at x, top-aligned one pixel below the line's top, and moves on.
  auto write = [&](const QString &text, const QColor &colour, bool bold) {
    if (text.isEmpty()) return;
    QFont f = font;
    f.setBold(bold);
    painter->setFont(f);
    painter->setPen(colour);
    const QFontMetrics fm(f);
    painter->drawText(QPoint(x, top + fm.ascent()), text);
    x += fm.horizontalAdvance(text);
  };

  const TCatalogueEntry *entry = FModel.EntryAt(index.row());
  if (!entry) {
    // Names: plainly, in the list's font (the names' word list colour).
    const QColor colour = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    write(index.data().toString(), colour, font.bold());
    painter->restore();
    return;
  }
  const QColor text = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::WindowText);
  // Entries of the class "index" are drawn without a class name.
  const QString className = entry->ClassName == "index" ? QString() : ToDisplay(entry->ClassName);
  write(className, ClassColour(selected), false);
  // With an empty context, function names start in a column 50 pixels from the left, after the
  // class name; otherwise a single space follows the class name.
  if (Context && Context().empty()) {
    x = r.left() + 50;
  } else {
    x += QFontMetrics(font).horizontalAdvance(QLatin1Char(' '));
  }
  write(ToDisplay(entry->Name), text, true);
  // A return text starting with '#' is a class: Returns "#Map" with no parameters draws "name:
  // Map", Map in teal unless selected, while Returns "int" draws "name(): int".
  const bool classReturn = !entry->Returns.empty() && entry->Returns[0] == '#';
  QString params = ToDisplay(entry->Params);
  if (params.isEmpty() && !classReturn) params = QStringLiteral("()");
  if (!entry->Returns.empty()) params += QStringLiteral(": ");
  write(params, text, false);
  if (classReturn) write(ToDisplay(entry->Returns.substr(1)), selected ? text : ClassReturnColour(), false);
  else write(ToDisplay(entry->Returns), text, false);
  painter->restore();
}

QString CompletionInfoText(const TCatalogueEntry *entry, const QString &name, const QString &value) {
  // No entry and no name gives an empty panel; a value longer than 300 characters is cut to 300
  // plus "...", and an empty one shows "(empty)" in italics.
  if (!entry) {
    if (name.isEmpty()) return QString();
    QString v = value;
    if (v.size() > 300) v = v.left(300) + QStringLiteral("...");
    return QStringLiteral("<b>%1</b><br>%2")
        .arg(name.toHtmlEscaped(), v.isEmpty() ? QStringLiteral("<i>(empty)</i>") : v.toHtmlEscaped());
  }
  QString html = QStringLiteral("<b>%1</b>").arg(ToDisplay(entry->Name).toHtmlEscaped());
  if (!entry->Summary.empty()) html += QStringLiteral("<br>") + ToDisplay(entry->Summary).toHtmlEscaped();
  // The same '#' rule as the row painting: a class return is shown without '#' and in teal.
  if (!entry->Returns.empty()) {
    const bool classReturn = entry->Returns[0] == '#';
    const QString ret = ToDisplay(classReturn ? entry->Returns.substr(1) : entry->Returns).toHtmlEscaped();
    html += QStringLiteral("<br>Returns: ") +
            (classReturn ? QStringLiteral("<font color=\"#008080\">%1</font>").arg(ret) : ret);
  }
  return html;
}
