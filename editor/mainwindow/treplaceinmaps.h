#pragma once
#include <QDialog>
#include <vector>

#include "mainwindow/tedithistory.h"
#include "world/projectsearch.h"

class QListWidget;
class TListedList;

// "Replace in all maps...": every cell of every map that held one wall, floor,
// ceiling or object holds another. One step of the history.
class TReplaceInMapsCommand : public TEditCommand {
public:
  // `kind` 1 walls .. 4 objects; `changes` already made (ReplaceInAllMaps).
  TReplaceInMapsCommand(TEditView &view, int kind, const QString &from, const QString &to,
                        std::vector<TCellReplacement> changes);
  int Count() const { return int(FChanges.size()); }
  size_t Bytes() const override { return sizeof(*this) + FChanges.capacity() * sizeof(TCellReplacement); }
  bool RefersTo(const TListedItem *gone) const override;
  void LayerElementRemoved(TCellLayer layer, int position) override;

protected:
  void Undo() override { Apply(false); }
  void Redo() override { Apply(true); }
  void Release() override { std::vector<TCellReplacement>().swap(FChanges); }

private:
  void Apply(bool after);
  int FKind;
  std::vector<TCellReplacement> FChanges;
};

// Asks for the element that takes the place of another in all maps: the other
// elements of the same library, by name.
class TReplaceInMapsDialog : public QDialog {
  Q_OBJECT
public:
  TReplaceInMapsDialog(QWidget *parent, const TListedList &library, int exceptPosition, const QString &fromName);
  // The chosen element's library position, or -1.
  int Chosen() const;
  QListWidget *ListBox1 = nullptr;
};
