#pragma once
#include <QAbstractListModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <functional>
#include <string>
#include <vector>

#include "lang/completionscan.h"

class TFunctionCatalogue;

// The lines of the completion list. Each line keeps the catalogue entry it
// shows, so that accepting and drawing use that entry and not the first one of
// its name. Held as positions rather than items, so that filling a list of
// thousands of functions costs one reset and no allocation per line.
class TCompletionModel : public QAbstractListModel {
  Q_OBJECT
public:
  using QAbstractListModel::QAbstractListModel;

  void SetItems(std::vector<TCompletionItem> items, const TFunctionCatalogue *catalogue);
  const std::vector<TCompletionItem> &Items() const { return FItems; }
  const TFunctionCatalogue *Catalogue() const { return FCatalogue; }
  // The entry a line shows; null for a name or a row out of range.
  const TCatalogueEntry *EntryAt(int row) const;

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role) const override;

private:
  std::vector<TCompletionItem> FItems;
  const TFunctionCatalogue *FCatalogue = nullptr;
};

// Draws a list line: class name, function name in bold, its parameters and its
// return text, each in its own colour; a name plainly in the list's font.
class TCompletionDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  TCompletionDelegate(const TCompletionModel &model, QObject *parent);

  // The context the list was filled for: an empty one gets a class column.
  std::function<std::string()> Context;

  static constexpr int ItemHeight = 16;
  static const QColor &ClassColour(bool selected);
  static const QColor &ClassReturnColour();  // teal

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
  const TCompletionModel &FModel;
};

// The text of the information panel beside the list (rich text): for a
// function its first help sentence and its return, for a name its value.
QString CompletionInfoText(const TCatalogueEntry *entry, const QString &name, const QString &value);
