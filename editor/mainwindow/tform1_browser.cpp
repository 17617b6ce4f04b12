// The map chooser, the element browser, the element list and the selection
// operation through which the rest of the window learns what is current.
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>

#include "defs/startupglobals.h"
#include "mainwindow/tbrowserdelegate.h"
#include "mainwindow/tmapcanvas.h"
#include "mainwindow/tform1.h"
#include "mainwindow/tmapcommands.h"
#include "world/tmapevents.h"
#include "platform/textcodec.h"
#include "platform/textutil.h"
#include "script/tfrmcodeedit.h"
#include "windows/editorwindows.h"
#include "world/dataset.h"
#include "world/elementkinds.h"
#include "world/tmap.h"
#include "world/tplaced.h"

namespace {
// Item data role on ListBox2 entries that holds the placed thing as an untyped pointer.
// ListBox2Click and ListBox2KeyDown cast it back, so an entry must not outlive the thing it points
// at; RefreshElementList rebuilds the entries after each removal.
constexpr int PlacedRole = Qt::UserRole;  // ListBox2: the placed thing

QString Text(const std::string &bytes) { return ToDisplay(bytes); }

// Element nodes carry their list position plus one, so position 4 has tag 5. A null node gives -1,
// which NodeIndex rejects like any other non-element tag.
int TagOf(const QTreeWidgetItem *node) { return node ? node->data(0, Qt::UserRole).toInt() : -1; }

// The tag goes into column 0 under Qt::UserRole, where TagOf reads it. The node has no owner until
// it is added to the tree or to a parent.
QTreeWidgetItem *NewNode(const QString &text, int tag) {
  auto *node = new TBrowserNode(QStringList{text});
  node->setData(0, Qt::UserRole, tag);
  return node;
}

// Walks the tree in display order.
template <class F>
QTreeWidgetItem *FirstNode(QTreeWidget *tree, F &&match) {
  // The default iterator visits every node in pre-order, including nodes hidden by the filter and
  // children of folded groups. The first match wins; with no match the result is nullptr.
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if (match(*it)) return *it;
  return nullptr;
}

// The grouping parameter of a kind's tree.
const char *GroupParam(int kind) {
  static const char *const names[] = {"", "group", "group", "group", "group", "kind", "parent", "parent"};
  // Kind 0, and any kind outside 0 to 7, gets an empty parameter name, which BuildTreeByGroup
  // treats as a flat list with no groups.
  return kind >= 0 && kind < 8 ? names[kind] : "";
}
}  // namespace

// ---------------------------------------------------------------- map chooser

void TForm1::RefreshMapList() {
  // Keeps the combo's change signals quiet while it is cleared and refilled, so refilling is not
  // taken as a choice made by the user.
  const QSignalBlocker block(ComboBox2);
  ComboBox2->clear();
  if (!Maps) return;
  // A sorted list: names ordered ignoring case, each with its position in Maps.
  std::vector<int> order(size_t(Maps->Count()));
  for (int i = 0; i < Maps->Count(); ++i) order[size_t(i)] = i;
  std::stable_sort(order.begin(), order.end(), [](int a, int b) {
    return CompareText(Maps->Map(a)->Name, Maps->Map(b)->Name) < 0;
  });
  for (int i : order) ComboBox2->addItem(Text(Maps->Map(i)->Name), i);
  // Item data is the position in Maps, so findData locates the current map whatever its place in
  // the sorted list. It returns -1 when nothing matches, which clears the selection. The
  // placeholder map is never selected.
  if (FMap && FMap != FEmptyMap.get()) ComboBox2->setCurrentIndex(ComboBox2->findData(FMap->Position()));
  else ComboBox2->setCurrentIndex(-1);
}

void TForm1::ComboBox2Change() {
  // The stored position is checked again because Maps may have changed since the list was filled.
  if (!Maps || ComboBox2->currentIndex() < 0) return;
  const int i = ComboBox2->currentData().toInt();
  if (i < 0 || i >= Maps->Count()) return;
  // In the maps kind, the tree lists the maps by their Maps positions, so the choice moves the
  // tree to the node tagged i+1 and the tree and combo stay in step. For other kinds the map is
  // shown directly.
  if (EditKind == kiMaps) SelectNodeByIndex(i);
  else ShowMap(Maps->Map(i));
}

// ---------------------------------------------------------------- the tree

int TForm1::NodeIndex(const QTreeWidgetItem *node) {
  const int tag = TagOf(node);
  // The builders stop at TagLastElement elements, so element tags run from 1 to TagLastElement.
  // Any other tag, or a null node, gives -1.
  if (tag <= 0 || tag - 1 >= TagLastElement) return -1;
  return tag - 1;
}

int TForm1::SelectedIndex() const { return NodeIndex(TreeView1->currentItem()); }

QTreeWidgetItem *TForm1::FindGroupNode(const QString &text, bool topLevelOnly) {
  // An empty name finds nothing and creates nothing.
  if (text.isEmpty()) return nullptr;
  // With topLevelOnly the search is a find-or-create: a missing top-level group is appended as a
  // new group node.
  if (topLevelOnly) {
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
      if (TreeView1->topLevelItem(i)->text(0).compare(text, Qt::CaseInsensitive) == 0)
        return TreeView1->topLevelItem(i);
    QTreeWidgetItem *node = NewNode(text, TagGroup);
    TreeView1->addTopLevelItem(node);
    return node;
  }
  // Without topLevelOnly the search covers the whole tree, creates nothing, and may return a node
  // of any tag, including an element node. BuildTreeByParent relies on this when several nodes
  // share a name.
  return FirstNode(TreeView1, [&](QTreeWidgetItem *n) { return n->text(0).compare(text, Qt::CaseInsensitive) == 0; });
}

void TForm1::SelectNodeByText(const QString &name) {
  QTreeWidgetItem *node = FirstNode(TreeView1, [&](QTreeWidgetItem *n) {
    // Group nodes are skipped, so a group and an element of the same name always resolve to the
    // element.
    return TagOf(n) != TagGroup && n->text(0).compare(name, Qt::CaseInsensitive) == 0;
  });
  TreeView1->setCurrentItem(node);
  // setCurrentItem(nullptr) leaves the old highlight in place, so the selection is also cleared
  // when nothing matches.
  if (!node) TreeView1->clearSelection();
}

void TForm1::SelectNodeByIndex(int index) {
  // An index of -1 selects the first top-level node. That is null in an empty tree, and the
  // selection is then cleared.
  QTreeWidgetItem *node = index == -1 ? TreeView1->topLevelItem(0)
                                      : FirstNode(TreeView1, [&](QTreeWidgetItem *n) { return TagOf(n) - 1 == index; });
  TreeView1->setCurrentItem(node);
  if (!node) TreeView1->clearSelection();
}

// Elements whose param value is empty stay at the top level. Grouping ignores case: group values
// "Stone", "" and "stone" on three elements make one group "Stone" holding the nodes tagged 1 and
// 3, with the node tagged 2 at the top level. The caller turns sorting off first. When several
// nodes match last exactly, the last one stays current.
void TForm1::BuildTreeByGroup(TListedList *list, const QString &last, const std::string &param, bool clear) {
  // The top-level nodes by their names ignoring case, first one kept: the
  // group of each element is found without walking the top level again.
  QHash<QString, QTreeWidgetItem *> topLevel;
  auto addTop = [&](QTreeWidgetItem *node) {
    TreeView1->addTopLevelItem(node);
    const QString key = node->text(0).toCaseFolded();
    if (!topLevel.contains(key)) topLevel.insert(key, node);  // an earlier node of the name stays
  };
  if (clear) addTop(NewNode("__ Clear __", TagClear));
  if (!list) return;
  // Elements from position TagLastElement onward get no node, because their tags would fall
  // outside NodeIndex's range.
  for (int i = 0; i < list->Count() && i < TagLastElement; ++i) {
    TListedItem *e = list->Item(i);
    QTreeWidgetItem *parent = nullptr;
    if (!param.empty()) {
      const QString group = Text(e->Params->GetValue(param));
      if (!group.isEmpty()) {
        parent = topLevel.value(group.toCaseFolded());
        if (!parent) addTop(parent = NewNode(group, TagGroup));
      }
    }
    QTreeWidgetItem *node = NewNode(Text(e->Name), i + 1);
    if (parent) parent->addChild(node);
    else addTop(node);
    if (node->text(0) == last) TreeView1->setCurrentItem(node);
  }
}

// Monsters and NPCs nest under the element named by their "parent" parameter, matched ignoring
// case. Example: A with parent B, then B with no parent, then C with parent A. The first pass adds
// only B. The second pass adds A under B, then C under A, because A is registered as soon as it is
// added.
void TForm1::BuildTreeByParent(TListedList *list, const QString &last) {
  if (!list) return;
  // Each element keeps its own position, so two of one name stay two nodes.
  std::vector<std::pair<TListedItem *, int>> work;
  for (int i = 0; i < list->Count() && i < TagLastElement; ++i) work.emplace_back(list->Item(i), i);
  // The nodes added so far by their names ignoring case: a parent is found
  // without walking the whole tree for every element. A name held by several
  // nodes is looked up in tree order, as the walk would.
  QHash<QString, std::vector<QTreeWidgetItem *>> byName;
  auto findParent = [&](const QString &name) -> QTreeWidgetItem * {
    if (name.isEmpty()) return nullptr;
    auto it = byName.constFind(name.toCaseFolded());
    if (it == byName.constEnd()) return nullptr;
    // When several nodes share the name, the tree walk picks the first one in insertion order,
    // because sorting is off while the tree is built.
    return it->size() == 1 ? it->front() : FindGroupNode(name, false);
  };
  auto add = [&](const std::pair<TListedItem *, int> &entry, QTreeWidgetItem *parent) {
    TListedItem *e = entry.first;
    QTreeWidgetItem *node = NewNode(Text(e->Name), entry.second + 1);
    if (parent) parent->addChild(node);
    else TreeView1->addTopLevelItem(node);
    // The node is registered at once, so later elements in the same pass can already find it as a
    // parent.
    byName[node->text(0).toCaseFolded()].push_back(node);
    if (node->text(0) == last) TreeView1->setCurrentItem(node);
  };
  // Parents first: an element waits for a later pass until its parent is in the tree.
  bool removed = true;
  // The loop ends because each pass either shortens the work list or adds nothing, and a pass that
  // adds nothing stops the loop.
  while (removed && !work.empty()) {
    removed = false;
    std::vector<std::pair<TListedItem *, int>> waiting;
    for (const auto &entry : work) {
      const QString parentName = Text(entry.first->Params->GetValue("parent"));
      QTreeWidgetItem *parent = findParent(parentName);
      if (!parentName.isEmpty() && !parent) {
        waiting.push_back(entry);
        continue;
      }
      add(entry, parent);
      removed = true;
    }
    // The next pass sees only the waiting elements, in their original order.
    work.swap(waiting);
  }
  // Parents never found, or forming a loop.
  for (const auto &entry : work) add(entry, nullptr);
}

namespace {
// A node's place in the tree by the names on its way, case ignored.
QString NodePath(const QTreeWidgetItem *node) {
  QStringList names;
  // Names are case-folded, so a group's unfolded state survives a change in the case of its name.
  for (; node; node = node->parent()) names.prepend(node->text(0).toCaseFolded());
  // Joining with a separator keeps the path of a node "ab" under "c" apart from the path of a
  // single node named "ab c" or "abc".
  return names.join(QChar(0x1F));
}
}  // namespace

void TForm1::KeepBrowserPlace() {
  // The places are saved under FTreeKind, the kind the tree still shows. By the time RebuildTree
  // runs, EditKind may already name the next kind.
  if (FTreeKind < 0 || FTreeKind >= int(FBrowserPlaces.size())) return;
  TBrowserPlace &place = FBrowserPlaces[size_t(FTreeKind)];
  // Only nodes that have children and are unfolded are recorded, and the old set is replaced as a
  // whole.
  place.Unfolded.clear();
  for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
    if ((*it)->childCount() > 0 && (*it)->isExpanded()) place.Unfolded.insert(NodePath(*it));
  if (EditFilter) place.Filter = EditFilter->text();
}

void TForm1::RestoreBrowserPlace() {
  if (EditKind < 0 || EditKind >= int(FBrowserPlaces.size())) return;
  const TBrowserPlace &place = FBrowserPlaces[size_t(EditKind)];
  // Nodes are fresh from the rebuild and start folded, so only the remembered nodes need expanding
  // and nothing needs folding.
  for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
    if ((*it)->childCount() > 0 && place.Unfolded.contains(NodePath(*it))) (*it)->setExpanded(true);
  // Each kind keeps its own filter: another kind's text would hide everything here.
  if (EditFilter && EditFilter->text() != place.Filter) {
    // The blocker stops the filter's change signal while the text is set. RebuildTree calls
    // ApplyTreeFilter itself right after this.
    const QSignalBlocker block(EditFilter);
    EditFilter->setText(place.Filter);
  }
  // Records which kind the tree now shows, for the next KeepBrowserPlace.
  FTreeKind = EditKind;
}

void TForm1::RebuildTree() {
  KeepBrowserPlace();
  {
  // FTreeUpdating stays set only inside this block, so TreeView1Change ignores every change of
  // current node made while building. The block must end before the call at the bottom, which
  // would otherwise return at once.
  const TReentry::TScope updating(FTreeUpdating);
  TreeView1->setUpdatesEnabled(false);
  // Sorted once at the end: a sorted tree would sort again at every node added.
  TreeView1->setSortingEnabled(false);
  TreeView1->clear();
  TListedList *list = ListOfKind(EditKind);
  // The name last selected in this kind, so a rebuild lands on the same element again.
  const QString last = EditKind >= 0 && EditKind < int(FLastNames.size()) ? Text(FLastNames[size_t(EditKind)]) : QString();
  if (EditKind == kiMonsters || EditKind == kiNPCs)
    BuildTreeByParent(list, last);
  else
    BuildTreeByGroup(list, last, GroupParam(EditKind), EditorMode == TEditorMode::Edit && EditKind >= kiWalls && EditKind <= kiObjects);
  TreeView1->setSortingEnabled(true);
  TreeView1->sortByColumn(0, Qt::AscendingOrder);
  // Folding is restored after sorting and before filtering, so the filter's own expansions are
  // added on top of the restored state.
  RestoreBrowserPlace();
  ApplyTreeFilter();
  // The fallback may be a group or the Clear node. NodeIndex gives -1 for those, so ListBox1Click
  // then selects the map.
  if (!TreeView1->currentItem() && TreeView1->topLevelItemCount() > 0)
    TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
  // The selected element shows, inside its unfolded group.
  if (QTreeWidgetItem *node = TreeView1->currentItem()) {
    // Ancestors are expanded even if the restored state had them folded, so the selected node is
    // always visible.
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent()) p->setExpanded(true);
    TreeView1->scrollToItem(node);
  }
  TreeView1->setUpdatesEnabled(true);
  }
  TreeView1Change();
}

void TForm1::TreeView1Change() {
  if (FTreeUpdating) return;
  // Changes of current node made during RebuildTree are dropped; RebuildTree reports the final
  // node once when it is done.
  ListBox1Click();
}

void TForm1::ListBox1Click() {
  // Runs before anything else, while the parameter table still shows the previous element.
  PostOrDropRow();
  TListedList *list = ListOfKind(EditKind);
  const int index = SelectedIndex();
  // In Edit mode the maps kind only switches the shown map; the preview and parameters are left
  // alone.
  if (EditKind == kiMaps && EditorMode == TEditorMode::Edit) {
    if (TreeView1->currentItem() && Maps && index >= 0 && index < Maps->Count()) ShowMap(Maps->Map(index));
    return;
  }
  UpdatePreview();
  TListedItem *element = list && index >= 0 && index < list->Count() ? list->Item(index) : nullptr;
  // Group nodes, the Clear node and an empty tree all fall back to the current map.
  SelectElement(element ? element : FMap);
  if (EditorMode == TEditorMode::Lib) RedrawCanvas();
  // The node's display text is converted back to stored bytes, so RebuildTree can match it against
  // new node names.
  if (QTreeWidgetItem *node = TreeView1->currentItem())
    if (EditKind >= 0 && EditKind < int(FLastNames.size())) FLastNames[size_t(EditKind)] = FromDisplay(node->text(0));
}

// ---------------------------------------------------------------- selection

std::string TForm1::CursorSuffix() const {
  // Example: at cursor (3,4) on side 2, walls give "[3,4,2]", kinds from kiFloors to kiObjects
  // give "[3,4]", and items or monsters give "[3,4]" only while the current element is a map.
  if (EditorMode == TEditorMode::Lib || EditKind == kiMaps || !FMap) return std::string();
  const std::string xy = std::to_string(FMap->CursorX) + "," + std::to_string(FMap->CursorY);
  if (EditKind == kiWalls) return "[" + xy + "," + std::to_string(FMap->CursorSide) + "]";
  if (EditKind >= kiFloors && EditKind <= kiObjects) return "[" + xy + "]";
  if ((EditKind == kiItems || EditKind == kiMonsters) && dynamic_cast<TMap *>(FCurrent)) return "[" + xy + "]";
  return std::string();
}

// Makes element current and chooses what the parameter editor shows. Before the table is refilled
// it keeps the name of the table's current row, or nothing when there is no row, so the cursor can
// return to that parameter afterwards.
void TForm1::SelectElement(TListedItem *element) {
  // 1.
  const std::string row = tblMain.RecNo() >= 0 ? tblMain.Name() : std::string();
  // 2.
  FCurrent = element;
  UpdatePreview();
  // When the code editor already shows this element, its code is neither stored nor reopened.
  // Otherwise, in Lib mode or the NPC kind, the shown code is stored, and a map element has its
  // events stored and opened.
  const bool codeShowsIt = frmCodeEdit && frmCodeEdit->CurrentElement == element;
  // 3.
  if ((EditorMode == TEditorMode::Lib || EditKind == kiNPCs) && !codeShowsIt && frmCodeEdit) frmCodeEdit->StoreCode();
  // 4.
  if (auto *map = dynamic_cast<TMap *>(element); map && !codeShowsIt && frmCodeEdit)
    frmCodeEdit->StoreAndOpenEvents(map, map->Events.get(), std::string());
  // 5.
  FEdited = element;
  // The button is shown only for elements whose TypeName is exactly "1NPCDef" or "NPC"; a null
  // element hides it.
  BitBtn1->setVisible(element && (element->TypeName == "1NPCDef" || element->TypeName == "NPC"));
  // 6.
  if (element) {
    if (EditorMode == TEditorMode::Lib || EditKind == kiNPCs) {
      ShowParameters(element->Params.get(), element->Events.get(), std::string());
      if (frmCodeEdit && frmCodeEdit->CurrentElement != element)
        frmCodeEdit->OpenEvents(element, element->Events.get(), std::string());
    } else {
      // Placed items and monsters, their definitions, and maps edit their own parameters. Any
      // other element, such as a wall chosen in the tree, edits the map at the cursor: with
      // EditKind walls, FEdited becomes FMap and the parameters carry "[x,y,side]".
      const bool placedOrDef = dynamic_cast<TItem *>(element) || dynamic_cast<TItemDef *>(element) ||
                               dynamic_cast<TMonster *>(element) || dynamic_cast<TMonsterDef *>(element) ||
                               dynamic_cast<TMap *>(element);
      if (FMap && !placedOrDef) FEdited = FMap;
      if (FEdited) ShowParameters(FEdited->Params.get(), FEdited->Events.get(), CursorSuffix());
    }
  }
  // 7.
  if (!row.empty()) {
    // keep is the row after the refill. When the remembered name is not found, the cursor is set
    // back to that row.
    const int keep = tblMain.RecNo();
    if (!tblMain.LocateName(row) && keep >= 0) tblMain.SetRecNo(keep);
  }
  UpdateStatusFields();
}

// ---------------------------------------------------------------- element list and preview

void TForm1::RefreshElementList() {
  // Lib mode has no element list; UpdatePreview hides it there.
  if (EditorMode == TEditorMode::Lib) return;
  const int remembered = ListBox2->currentRow();
  ListBox2->clear();
  auto add = [this](TListedItem *thing) {
    auto *entry = new QListWidgetItem(Text(thing->Name), ListBox2);
    entry->setData(PlacedRole, QVariant::fromValue(static_cast<void *>(thing)));
  };
  // Bounds are inclusive: an area spanning x 2 to 4 on row 1 contains the cursor at (4,1).
  auto contains = [](const TArea &a, int x, int y) { return a.Left <= x && x <= a.Right && a.Top <= y && y <= a.Bottom; };
  if (FMap) {
    const int x = FMap->CursorX, y = FMap->CursorY;
    // Inside is checked before Cell is read. Items are searched only when the cell's count says
    // there are some.
    if (EditKind == kiItems && FMap->Inside(x, y) && FMap->Cell(x, y).ItemCount > 0) {
      for (int i = 0; i < FMap->Items->Count(); ++i)
        if (TItem *item = FMap->Items->Item(i); item->X == x && item->Y == y) add(item);
    } else if (EditKind == kiMonsters) {
      for (int i = 0; i < FMap->Monsters->Count(); ++i)
        if (TMonster *m = FMap->Monsters->Monster(i); contains(m->Area, x, y)) add(m);
    } else if (EditKind == kiNPCs && PlacedNPCs) {
      for (int i = 0; i < PlacedNPCs->Count(); ++i)
        if (TNPC *n = PlacedNPCs->NPC(i); contains(n->Area, x, y) && n->Params->GetValue("map") == FMap->Name) add(n);
      // The NPC list returns without choosing a row, so the selection is left unchanged.
      return;
    }
  }
  for (int i = 0; i < ListBox2->count(); ++i)
    if (ListBox2->item(i)->data(PlacedRole).value<void *>() == static_cast<void *>(FCurrent)) {
      ListBox2->setCurrentRow(i);
      return;
    }
  if (ListBox2->count() > 0) {
    // The earlier row is clamped into range: row 5 in a list of three becomes row 2, and -1 (no
    // row) becomes 0.
    ListBox2->setCurrentRow(std::clamp(remembered, 0, ListBox2->count() - 1));
    ListBox2Click();
  } else if (!TreeView1->currentItem()) {
    // With an empty list and no tree node, the map becomes current.
    SelectElement(FMap);
  }
}

void TForm1::ListBox2Click() {
  QListWidgetItem *entry = ListBox2->currentItem();
  if (!entry) return;
  SelectElement(static_cast<TListedItem *>(entry->data(PlacedRole).value<void *>()));
}

void TForm1::UpdatePreview() {
  // The element list is shown only in Edit mode for items and monsters; otherwise the panel shows
  // the image.
  const bool list = EditorMode == TEditorMode::Edit && (EditKind == kiItems || EditKind == kiMonsters);
  ListBox2->setVisible(list);
  Panel12->setText(list ? " Elements" : " Image");
  // The accessible name is the trimmed title, such as "Elements", without the leading space.
  Panel12->setAccessibleName(Panel12->text().trimmed());
  TListedList *kindList = ListOfKind(EditKind);
  const int index = SelectedIndex();
  // The image always follows the tree's node, not the element list's row. Group nodes and elements
  // with no usable image clear it.
  TListedItem *e = kindList && index >= 0 && index < kindList->Count() ? kindList->Item(index) : nullptr;
  if (e && e->Image && !e->Image->isNull()) Image2->setPixmap(QPixmap::fromImage(*e->Image));
  else Image2->clear();
}

// ---------------------------------------------------------------- mouse, keys, filter

void TForm1::TreeView1MouseDown(Qt::MouseButton button, const QPoint &pos) {
  QTreeWidgetItem *node = TreeView1->itemAt(pos);
  if (!node) return;
  int level = 0;
  // level counts ancestors: 0 for a top-level node.
  for (QTreeWidgetItem *p = node->parent(); p; p = p->parent()) ++level;
  // The expand mark is drawn by the delegate, so its clicks are ours too.
  if (button == Qt::LeftButton && node->childCount() > 0 && pos.x() >= level * 8 + 2 && pos.x() <= level * 8 + 13)
    node->setExpanded(!node->isExpanded());
  // The clicked node becomes current first, so a right click places the element that was clicked.
  if (TreeView1->currentItem() != node) TreeView1->setCurrentItem(node);
  if (button != Qt::RightButton) return;
  // Placing needs a map of the project; the placeholder map is never saved.
  const int index = NodeIndex(node);
  // Group and Clear nodes give index -1, so nothing is placed for them.
  if (EditorMode != TEditorMode::Edit || !FMap || FMap == FEmptyMap.get() || index < 0) return;
  const int x = FMap->CursorX, y = FMap->CursorY;
  if (EditKind == kiItems && ItemDefs && index < ItemDefs->Count()) {
    TItem *item = FMap->AddItem(ItemDefs->Element(index), x, y);
    // The new thing is recorded at the last position of the map's list, which is where Count()-1
    // points.
    RecordEdit(new TPlacedCommand(*this, FMap, item, false, FMap->Items->Count() - 1, true));
    RedrawCursorCell();
  } else if (EditKind == kiMonsters && MonsterDefs && index < MonsterDefs->Count()) {
    TMonster *m = FMap->AddMonster(MonsterDefs->Element(index), x, y);
    RecordEdit(new TPlacedCommand(*this, FMap, m, true, FMap->Monsters->Count() - 1, true));
    // A monster covers an area, so the whole area is redrawn rather than a single cell.
    DrawMapRect(m->Area.Left, m->Area.Top, m->Area.Right, m->Area.Bottom);
  } else {
    return;
  }
  FMap->Modified = true;
  FModified = true;
  // Refreshing makes the newly placed thing appear in the element list.
  RefreshElementList();
}

// Entering the tree selects its node again, so the parameters go back from a placed thing to the
// tree's element.
void TForm1::TreeView1Enter() { ListBox1Click(); }

void TForm1::ListBox2KeyDown(int key) {
  QListWidgetItem *entry = ListBox2->currentItem();
  // Only Delete acts, and only on a map of the project.
  if (key != Qt::Key_Delete || !entry || !FMap || FMap == FEmptyMap.get()) return;
  auto *thing = static_cast<TListedItem *>(entry->data(PlacedRole).value<void *>());
  const int itemAt = FMap->Items->IndexOf(thing);
  const int monsterAt = FMap->Monsters->IndexOf(thing);
  // Entries that are in neither list, such as placed NPCs, are left alone.
  if (itemAt < 0 && monsterAt < 0) return;
  // Nothing may keep pointing at the thing that goes: the map takes the grid
  // and the code editor lets go of it.
  LetGoOf(thing);
  // The record goes into the history, so undo brings it back as it was.
  if (itemAt >= 0) {
    auto *item = static_cast<TItem *>(thing);
    // Position and area are read before Take, while the map's list still holds the thing.
    const int x = item->X, y = item->Y;
    std::unique_ptr<TLoadSaveItem> record = FMap->Items->Take(itemAt);
    // Cell counts are recounted before the list is refreshed, because RefreshElementList lists
    // items only where the cell's ItemCount is above zero.
    FMap->RecountItems();
    // The record taken from the list moves into the command together with its position, so undo
    // can put it back in the same place.
    RecordEdit(new TPlacedCommand(*this, FMap, thing, false, itemAt, false, std::move(record)));
    RedrawCell(x, y);
  } else {
    const TArea area = static_cast<TMonster *>(thing)->Area;
    std::unique_ptr<TLoadSaveItem> record = FMap->Monsters->Take(monsterAt);
    RecordEdit(new TPlacedCommand(*this, FMap, thing, true, monsterAt, false, std::move(record)));
    DrawMapRect(area.Left, area.Top, area.Right, area.Bottom);
  }
  FMap->Modified = true;
  // Refreshing drops the entry whose pointer would otherwise outlive its place in the map.
  RefreshElementList();
  FModified = true;
}

void TForm1::ApplyTreeFilter() {
  const QString text = EditFilter ? EditFilter->text().trimmed() : QString();
  // A node stays when its own name holds the text or one of its children stays.
  std::function<bool(QTreeWidgetItem *)> keep = [&](QTreeWidgetItem *node) {
    bool any = false;
    // The recursive call comes first in the expression, so every child is visited even after an
    // earlier child has already been kept.
    for (int i = 0; i < node->childCount(); ++i) any = keep(node->child(i)) || any;
    const int tag = TagOf(node);
    const bool own = text.isEmpty() || tag == TagClear ||
                     (tag != TagGroup && node->text(0).contains(text, Qt::CaseInsensitive));
    node->setHidden(!(own || any));
    // Clearing the filter unhides everything but leaves unfolded whatever the filter unfolded.
    if (!text.isEmpty() && any) node->setExpanded(true);
    return own || any;
  };
  for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) keep(TreeView1->topLevelItem(i));
}
