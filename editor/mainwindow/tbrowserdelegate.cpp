/*
 * Paints the rows of the element browser tree and of the placed-element list by hand instead of
 * leaving them to the style. TTreeDelegate counts the row's depth from its model parents and fills
 * the row to the viewport's right edge. It then draws the name with an indent chosen by the
 * current kind, lets the element at the row's tag draw itself, and adds the expand mark or the
 * leaf line. The kind comes from the global EditKind, not from the row, so every row is drawn as
 * the current kind. TPlacedDelegate draws fixed-height lines with the element pointer held in the
 * row's UserRole.
 */
#include "tbrowserdelegate.h"

#include <QApplication>
#include <QPainter>
#include <QTreeWidget>

#include "defs/startupglobals.h"
#include "mainwindow/tform1.h"
#include "world/elementkinds.h"
#include "world/tlisteditem.h"
#include "world/tmapevents.h"

bool TBrowserNode::operator<(const QTreeWidgetItem &other) const {
  // Only the first column's text is compared, so "apple" sorts before "Banana" whatever the case
  // of each.
  return text(0).compare(other.text(0), Qt::CaseInsensitive) < 0;
}

namespace {
// Monster and NPC definitions draw nothing themselves; their picture goes in a
// column of its own between the tree's mark and the name.
constexpr int PictureLeft = 15, PictureWidth = 12, PictureGap = 2;

// Both the indent and the picture drawing test this, so the text always clears the picture column.
bool HasPictureColumn(int kind) { return kind == kiMonsters || kind == kiNPCs; }

// The picture scaled into the box, its proportions kept, centred.
void DrawPictureIn(QPainter *p, const QImage &picture, const QRect &box) {
  // Example: a 40x20 image in a 12x14 box scales to 12x6 and lands at x = left, y = top + (14 - 6)
  // / 2 = top + 4.
  const QSize size = picture.size().scaled(box.size(), Qt::KeepAspectRatio);
  // A null image or an empty box scales to an empty size, and nothing is drawn.
  if (size.isEmpty()) return;
  const QRect target(box.left() + (box.width() - size.width()) / 2, box.top() + (box.height() - size.height()) / 2,
                     size.width(), size.height());
  // Saving and restoring keeps the smooth-scaling hint from reaching the rest of the row.
  p->save();
  p->setRenderHint(QPainter::SmoothPixmapTransform);
  p->drawImage(target, picture);
  p->restore();
}
}  // namespace

TTreeDelegate::TTreeDelegate(TForm1 *owner) : QStyledItemDelegate(owner), FOwner(owner) {}

QSize TTreeDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
  QSize s = QStyledItemDelegate::sizeHint(option, index);
  // At least 17 pixels, so the 10-pixel expand frame drawn at top + 3 fits in the row.
  s.setHeight(std::max(s.height(), 17));
  return s;
}

void TTreeDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const {
  int level = 0;
  // Top-level rows are level 0; each parent above the row adds one.
  for (QModelIndex i = index.parent(); i.isValid(); i = i.parent()) ++level;
  const auto *tree = qobject_cast<const QTreeWidget *>(option.widget);
  // The row starts 8 pixels in per level and runs to the viewport's right edge, so the selection
  // fill spans the full width. Without a QTreeWidget it stops at the option rectangle's right
  // edge.
  const QRect r(level * 8, option.rect.top(), (tree ? tree->viewport()->width() : option.rect.right()) - level * 8,
                option.rect.height());
  const int left = level * 8, top = r.top();
  p->save();
  // 1. The row in the selection colours, or the base.
  const bool selected = option.state & QStyle::State_Selected;
  const QPalette &pal = option.palette;
  p->fillRect(r, selected ? pal.color(QPalette::Active, QPalette::Highlight) : pal.color(QPalette::Base));
  // The clip keeps element pictures drawn at their own offsets out of the neighbouring rows.
  p->setClipRect(r);
  // 2.
  const int kind = EditKind;
  // Example: a wall row falls in the kiWalls..kiItems range and has no picture column, so its
  // indent is 17. A monster or NPC row adds 12 + 2 = 14 to its base.
  const int indent =
      (kind >= kiWalls && kind <= kiItems ? 17 : 15) + (HasPictureColumn(kind) ? PictureWidth + PictureGap : 0);
  const QString text = index.data(Qt::DisplayRole).toString();
  p->setPen(selected ? pal.color(QPalette::Active, QPalette::HighlightedText) : pal.color(QPalette::Text));
  const QFontMetrics fm(option.font);
  p->setFont(option.font);
  p->drawText(left + indent, top + 2 + fm.ascent(), text);
  // 3. The element draws itself at zoom 1.
  const int tag = index.data(Qt::UserRole).toInt();
  TListedList *list = ListOfKind(kind);
  // The tag is a 1-based position in the kind's list. A tag of 0 or one past the end draws only
  // the text.
  if (list && tag >= 1 && tag - 1 < list->Count()) {
    TListedItem *e = list->Item(tag - 1);
    int dx = 3, dy = 2, side = 0;
    // Offsets differ by kind so each picture sits in the mark area; walls are drawn with side 1.
    if (kind == kiWalls) dx = -2, dy = 1, side = 1;
    else if (kind == kiObjects) dx = 3, dy = 3;
    else if (kind == kiItems) dx = 2, dy = 2;
    e->DrawAt(*p, left + dx, top + dy, side, 1);
    if (HasPictureColumn(kind) && e->Image && !e->Image->isNull())
      DrawPictureIn(p, *e->Image, QRect(left + PictureLeft, top + 1, PictureWidth, r.height() - 2));
    // In library mode, a shared element's name is drawn a second time in the disabled text colour.
    if (EditorMode == TEditorMode::Lib && e->Shared) {
      p->setPen(pal.color(QPalette::Disabled, QPalette::Text));
      p->drawText(left + indent, top + 2 + fm.ascent(), text);
    }
  }
  // 4. The expand mark.
  const QModelIndex first = index.model()->index(0, 0, index);
  // A row with a first child counts as expandable, whether or not it is expanded.
  if (first.isValid()) {
    const bool expanded = tree && tree->isExpanded(index);
    p->setPen(QColor(0x80, 0x80, 0x80));
    p->drawText(left + (expanded ? 6 : 4), top + 1 + fm.ascent(), expanded ? "-" : "+");
    p->setPen(QColor(0xC0, 0xC0, 0xC0));
    p->setBrush(Qt::NoBrush);
    p->drawRect(left + 2, top + 3, 10, 10);
  } else if (kind == kiMonsters || kind == kiNPCs) {
    // 5. The leaf of a parent tree.
    p->setPen(QColor(0x80, 0x80, 0x80));
    p->drawLine(left + 11, top + 8, left + 6, top + 8);
  }
  p->restore();
}

QSize TPlacedDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
  QSize s = QStyledItemDelegate::sizeHint(option, index);
  // Always 15 pixels tall, whatever the font.
  s.setHeight(15);
  return s;
}

void TPlacedDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const {
  p->save();
  const bool selected = option.state & QStyle::State_Selected;
  const QPalette &pal = option.palette;
  p->fillRect(option.rect, selected ? pal.color(QPalette::Active, QPalette::Highlight) : pal.color(QPalette::Base));
  p->setClipRect(option.rect);
  p->setPen(selected ? pal.color(QPalette::Active, QPalette::HighlightedText) : pal.color(QPalette::Text));
  const QFontMetrics fm(option.font);
  // The text starts 22 pixels in, leaving room for the picture drawn at left + 1.
  p->drawText(option.rect.left() + 22, option.rect.top() + 2 + fm.ascent() - 2, index.data(Qt::DisplayRole).toString());
  // UserRole holds a raw element pointer as void*. A null pointer draws only the text, and nothing
  // here deletes the element.
  if (auto *thing = static_cast<TListedItem *>(index.data(Qt::UserRole).value<void *>()))
    thing->DrawAt(*p, option.rect.left() + 1, option.rect.top(), 0, 1);
  p->restore();
}
