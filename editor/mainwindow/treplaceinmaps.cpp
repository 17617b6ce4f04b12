/*
 * Replaces one library element by another across all maps as a step of the history, and asks which
 * element replaces it. The command keeps each changed cell's byte from before and after; Apply
 * writes one of them into every cell, marks each touched map modified and redraws the shown map if
 * it was among them. A cell byte is an element's library position plus one, so when an element
 * leaves the library the kept bytes are renumbered the way the maps' bytes are. The dialog lists
 * the other elements and hands back the chosen one's position.
 */
#include "treplaceinmaps.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "platform/textcodec.h"
#include "world/elementkinds.h"
#include "world/tlisteditem.h"
#include "world/tmap.h"

namespace {
const char *LayerName(int kind) {
  // Indexed by kind 1 to 4; any other kind gives an empty name.
  static const char *const names[5] = {"", "wall", "floor", "ceiling", "object"};
  return kind >= 1 && kind <= 4 ? names[kind] : "";
}
}  // namespace

TReplaceInMapsCommand::TReplaceInMapsCommand(TEditView &view, int kind, const QString &from, const QString &to,
                                             std::vector<TCellReplacement> changes)
    : TEditCommand(view, QStringLiteral("replace %1 %2 by %3 in all maps (%4 cell%5)")
                             .arg(LayerName(kind), from, to)
                             .arg(changes.size())
                             .arg(changes.size() == 1 ? "" : "s")),
      FKind(kind),
      FChanges(std::move(changes)) {}

bool TReplaceInMapsCommand::RefersTo(const TListedItem *gone) const {
  return std::any_of(FChanges.begin(), FChanges.end(), [gone](const TCellReplacement &c) { return c.Map == gone; });
}

void TReplaceInMapsCommand::LayerElementRemoved(TCellLayer layer, int position) {
  // Only positions 0 to 254 have a byte (1 to 255); removing position 2 clears bytes equal to 3
  // and turns a 5 into 4.
  if (!IsCellLayerKind(FKind) || layer != CellLayerOfKind(FKind) || position < 0 || position >= 255) return;
  const uint8_t gone = uint8_t(position + 1);
  // Held bytes follow the library as the maps' bytes did.
  auto renumber = [gone](uint8_t &b) {
    if (b == gone) b = 0;
    else if (b > gone) --b;
  };
  for (TCellReplacement &c : FChanges) {
    renumber(c.Before);
    renumber(c.After);
  }
}

void TReplaceInMapsCommand::Apply(bool after) {
  // A set, so each map is marked and tested against the shown one once, however many of its cells
  // changed.
  std::set<TMap *> maps;
  for (const TCellReplacement &c : FChanges) {
    TMapCell &cell = c.Map->CellRef(c.X, c.Y);
    uint8_t &b = LayerByte(cell, CellLayerOfKind(FKind), c.Side);
    b = after ? c.After : c.Before;
    maps.insert(c.Map);
  }
  for (TMap *m : maps) m->Modified = true;
  if (maps.count(View.ShownMap())) View.RedrawMap(View.ShownMap());
}

TReplaceInMapsDialog::TReplaceInMapsDialog(QWidget *parent, const TListedList &library, int exceptPosition,
                                           const QString &fromName)
    : QDialog(parent) {
  setObjectName("ReplaceInMapsDialog");
  setWindowTitle("Replace in all maps");
  resize(300, 420);
  auto *layout = new QVBoxLayout(this);
  auto *label = new QLabel(QStringLiteral("Replace %1 in all maps by:").arg(fromName), this);
  layout->addWidget(label);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  ListBox1->setAccessibleName("Replacement");
  label->setBuddy(ListBox1);
  // Positions past 254 have no cell byte, so they are not offered.
  for (int i = 0; i < library.Count() && i < 255; ++i) {
    if (i == exceptPosition) continue;
    auto *item = new QListWidgetItem(ToDisplay(library.Item(i)->Name), ListBox1);
    // The position is stored because skipping `exceptPosition` shifts the rows: with position 1
    // left out, row 1 holds position 2.
    item->setData(Qt::UserRole, i);
  }
  if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
  layout->addWidget(ListBox1, 1);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText("Replace");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  layout->addWidget(buttons);
}

int TReplaceInMapsDialog::Chosen() const {
  const QListWidgetItem *item = ListBox1->currentItem();
  // No current item, as when the library holds only the excepted element, gives -1.
  return item ? item->data(Qt::UserRole).toInt() : -1;
}
