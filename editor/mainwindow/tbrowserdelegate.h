#pragma once
#include <QStyledItemDelegate>
#include <QTreeWidgetItem>

class TForm1;

// A browser node that sorts by its text ignoring case, at every level.
class TBrowserNode : public QTreeWidgetItem {
public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem &other) const override;
};

// Draws every browser node as the editor always has: the text indented by
// level, the element's own picture at zoom 1 beside it (for monster and NPC
// definitions, which draw nothing, their picture scaled into a column before
// the name), the expand mark in a grey frame, and the leaf line of the parent
// trees (TreeView1CustomDrawItem).
class TTreeDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit TTreeDelegate(TForm1 *owner);
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
  TForm1 *FOwner;
};

// The element list's lines: the placed thing's picture, then its name (ListBox2DrawItem).
class TPlacedDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
