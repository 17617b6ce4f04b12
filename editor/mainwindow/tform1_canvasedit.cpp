// Editing on the canvas: presses, drags and keyboard steps that paint the
// layers or move the cursor, placing and moving items, monsters and NPCs by
// drag and drop, moving events to other places, pattern painting in Lib mode
// and the palette.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <utility>

#include "defs/startupglobals.h"
#include "mainwindow/tform1.h"
#include "mainwindow/tlibcommands.h"
#include "mainwindow/tmapcommands.h"
#include "mainwindow/tmapcanvas.h"
#include "platform/dialogservice.h"
#include "platform/textcodec.h"
#include "script/tfrmcodeedit.h"
#include "windows/editorwindows.h"
#include "world/dataset.h"
#include "world/elementkinds.h"
#include "world/mappalette.h"
#include "world/mapshapes.h"
#include "world/tmap.h"
#include "world/tplaced.h"

namespace {
using TPress = TForm1::TPress;

bool Contains(const TArea &a, int x, int y) { return a.Left <= x && x <= a.Right && a.Top <= y && y <= a.Bottom; }

// The cells of the straight line from (x0, y0) to (x1, y1), without the first.
// Qt merges mouse moves, so one sample may lie several cells past the last.
template <class F>
void WalkCells(int x0, int y0, int x1, int y1, F &&visit) {
  const std::vector<QPoint> line = LineCells(QPoint(x0, y0), QPoint(x1, y1));
  for (size_t i = 1; i < line.size(); ++i) visit(line[i].x(), line[i].y());
}

// Steps 5 to 9 of a press on cell (x, y); `side` is the side found for it.
void PressCell(TForm1 &f, Qt::MouseButton button, TPress how, int x, int y, int side) {
  TMap *map = f.FMap;
  // 5. The side chosen at the press holds for the whole drag.
  if (how == TPress::Drag) {
    side = f.FLastSide;
  } else {
    f.FLastCellX = x;
    f.FLastCellY = y;
    f.FLastSide = side;
  }
  // 6.
  const int oldX = map->CursorX, oldY = map->CursorY;
  const bool moved = oldX != x || oldY != y;
  map->CursorX = x;
  map->CursorY = y;
  map->CursorSide = side;
  if (EditKind >= kiItems && moved) f.RefreshElementList();
  // 7.
  if (uint8_t *byte = map->CursorCellByte(EditKind)) {
    if (button == Qt::LeftButton) {
      const int index = f.SelectedIndex();
      const TMapCell before = map->Cell(x, y);
      const bool cleared = how != TPress::Drag && *byte == index + 1;
      if (cleared) {
        *byte = 0;
        map->Modified = true;
      } else {
        map->SetCursorCellElement(EditKind, index);  // refuses positions a cell byte cannot hold
      }
      f.RecordCellEdit(map, x, y, before, cleared);
    } else if (button == Qt::RightButton) {
      f.SelectNodeByIndex(int(*byte) - 1);
    }
  }
  // 8. The grid follows the cursor.
  TParList *events = f.FEdited == map || !f.FEvents ? map->Events.get() : f.FEvents;
  f.ShowParameters(f.FParams, events, f.CursorSuffix());
  // 9.
  if (moved) f.RedrawCell(oldX, oldY);
  f.RedrawCursorCell();
  f.UpdateStatusFields();
}

void FocusBrowser(TForm1 &f) {
  if (!f.TreeView1->hasFocus()) f.TreeView1->setFocus(Qt::OtherFocusReason);
}

// Paints (or, with the right button, clears) the pattern cells on the line
// from `from` to `to`, canvas pixels, six to a pattern cell.
void PaintPattern(TForm1 &f, Qt::MouseButton button, QPoint from, QPoint to) {
  TListedItem *e = f.FCurrent;
  if (!e) return;
  int w = 0, h = 0;
  e->GetPatternSize(w, h);
  // A shared element is never saved: a change would vanish unseen.
  std::unique_ptr<TPatternCommand> step;
  if (!e->Shared) {
    const uint8_t value = button == Qt::RightButton ? 0 : uint8_t(std::clamp(f.FColorIndex, 0, PaletteSize - 1));
    auto paint = [&](int column, int line) {
      if (column < 0 || line < 0 || column >= w || line >= h || column >= PatternMax || line >= PatternMax) return;
      if (e->Pattern[line][column] == value) return;
      if (!step) step = std::make_unique<TPatternCommand>(f, e, f.FStroke, button == Qt::RightButton);
      step->Add(line, column, e->Pattern[line][column], value);
      e->Pattern[line][column] = value;
    };
    auto cell = [](int v) { return v < 0 ? -1 : v / 6; };
    const int c0 = cell(from.x()), l0 = cell(from.y()), c1 = cell(to.x()), l1 = cell(to.y());
    paint(c1, l1);
    if (c0 != c1 || l0 != l1) WalkCells(c0, l0, c1, l1, paint);
  }
  if (step) {
    e->RenderPattern();
    // The samples of one press-drag-release merge into one step.
    f.RecordEdit(step.release());
  }
  f.RedrawCanvas();
}

// The press operation's steps 2 to 4 for a mouse press or a drag sample.
void PressAt(TForm1 &f, Qt::MouseButton button, QPoint point, TPress how) {
  FocusBrowser(f);
  if (EditorMode == TEditorMode::Lib) {
    PaintPattern(f, button, how == TPress::Mouse ? point : f.FLastPoint, point);
    return;
  }
  if (!f.EditableMap() || EditKind < kiWalls || EditKind > kiNPCs) return;
  int x = 0, y = 0, side = 0;
  if (!f.FMap->HitTest(point, x, y, side) || !f.FMap->Inside(x, y)) return;
  PressCell(f, button, how, x, y, side);
}

TItem *PlacedItemOf(TMap *map, TListedItem *thing) {
  auto *item = dynamic_cast<TItem *>(thing);
  return item && item->OwnerList == map->Items.get() && !dynamic_cast<TMonster *>(thing) ? item : nullptr;
}

TMonster *PlacedMonsterOf(TMap *map, TListedItem *thing) {
  auto *monster = dynamic_cast<TMonster *>(thing);
  return monster && monster->OwnerList == map->Monsters.get() ? monster : nullptr;
}

// The place part of an event name: "[x,y]" or "[x,y,side]"; the old cell when
// both numbers read.
struct TEventPlace {
  std::string Base;
  bool HasCell = false;
  int X = 0, Y = 0;
};

TEventPlace ReadEventPlace(const std::string &name) {
  TEventPlace p;
  const size_t open = name.find('[');
  if (open == std::string::npos) {
    p.Base = name;
    return p;
  }
  p.Base = name.substr(0, open);
  const std::string rest = name.substr(open + 1, 20);
  const size_t comma = rest.find(',');
  if (comma == std::string::npos) return p;
  const size_t end = rest.find_first_of(",]", comma + 1);
  if (end == std::string::npos) return p;
  p.HasCell = TryParseInt(rest.substr(0, comma), p.X) && TryParseInt(rest.substr(comma + 1, end - comma - 1), p.Y);
  return p;
}

// Forwards what the window needs from widgets built elsewhere.
class TCanvasEvents : public QObject {
public:
  explicit TCanvasEvents(TForm1 *form) : QObject(form), F(form) {}

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (watched == F->TreeView1 || watched == F->ListBox2) {
          auto *k = static_cast<QKeyEvent *>(event);
          bool handled = false;
          F->Guard([&] { handled = F->CanvasKey(k->key(), k->modifiers()); });
          if (handled) return true;
        }
        break;
      case QEvent::MouseButtonPress:
        if (watched == F->ScrollBox2->widget() || watched == F->ScrollBox2->viewport()) F->Guard([this] { F->ScrollBox2MouseDown(); });
        break;
      case QEvent::DragEnter:
      case QEvent::DragMove:
        if (watched == F->ListBox2->viewport()) {
          auto *d = static_cast<QDragMoveEvent *>(event);
          bool ok = false;
          F->Guard([&] { ok = F->ListBox2DragOver(d->source(), F->ListBox2); });
          if (ok) d->acceptProposedAction();
          else d->ignore();
          return true;
        }
        break;
      case QEvent::Drop:
        if (watched == F->ListBox2->viewport()) {
          auto *d = static_cast<QDropEvent *>(event);
          F->Guard([&] {
            if (F->ListBox2DragOver(d->source(), F->ListBox2)) F->ListBox2DragDrop(d->source(), F->ListBox2, QPoint());
          });
          d->acceptProposedAction();
          return true;
        }
        break;
      default:
        break;
    }
    return false;
  }

private:
  TForm1 *F;
};
}  // namespace

bool TForm1::EditableMap() const { return FMap && FMap != FEmptyMap.get() && Maps && FMap->OwnerList == Maps.get(); }

void TForm1::InstallCanvasHandlers() {
  auto *events = new TCanvasEvents(this);
  TreeView1->installEventFilter(events);
  ListBox2->installEventFilter(events);
  ListBox2->viewport()->installEventFilter(events);
  ListBox2->setDragEnabled(true);
  ListBox2->viewport()->setAcceptDrops(true);
  if (ScrollBox2->widget()) ScrollBox2->widget()->installEventFilter(events);
}

// ---------------------------------------------------------------- mouse

void TForm1::Image1MouseDown(Qt::MouseButton button, QPoint point) {
  FDragPlaced = nullptr;
  FSizedMonster = nullptr;
  // What this press and its drag change is one step.
  ++FStroke;
  // 1.
  if (button == Qt::MiddleButton) {
    FScrollAnchor = point;
    return;
  }
  FLastPoint = point;
  PressAt(*this, button, point, TPress::Mouse);
  // What a drag from this press may move or size: only what lies on the press cell.
  if (EditorMode != TEditorMode::Edit || !EditableMap()) return;
  int x = 0, y = 0, side = 0;
  if (!FMap->HitTest(point, x, y, side) || !FMap->Inside(x, y)) return;
  if (button == Qt::LeftButton && EditKind == kiItems) {
    if (TItem *item = PlacedItemOf(FMap, FCurrent); item && item->X == x && item->Y == y) FDragPlaced = item;
  } else if (EditKind == kiMonsters && button == Qt::LeftButton) {
    if (TMonster *m = PlacedMonsterOf(FMap, FCurrent); m && Contains(m->Area, x, y)) FDragPlaced = m;
  } else if (EditKind == kiMonsters && button == Qt::RightButton) {
    // A right drag sizes the monster it starts on, whatever the browser or the
    // grid showed before (right after a drop that is still the definition):
    // the current one when it lies there, else the one placed last on the cell.
    TMonster *m = PlacedMonsterOf(FMap, FCurrent);
    if (!m || !Contains(m->Area, x, y)) {
      m = nullptr;
      for (int i = FMap->Monsters->Count() - 1; i >= 0 && !m; --i)
        if (TMonster *placed = FMap->Monsters->Monster(i); Contains(placed->Area, x, y)) m = placed;
    }
    if (!m) return;
    if (FCurrent != m) {
      SelectElement(m);
      for (int i = 0; i < ListBox2->count(); ++i)
        if (ListBox2->item(i)->data(Qt::UserRole).value<void *>() == static_cast<void *>(m)) {
          const QSignalBlocker block(ListBox2);
          ListBox2->setCurrentRow(i);
        }
    }
    FSizedMonster = m;
  }
}

void TForm1::Image1MouseMove(Qt::MouseButtons buttons, QPoint point) {
  // 1. Panning: the map follows the mouse.
  if (buttons & Qt::MiddleButton) {
    QScrollBar *v = ScrollBox2->verticalScrollBar(), *h = ScrollBox2->horizontalScrollBar();
    v->setValue(std::clamp(v->value() + FScrollAnchor.y() - point.y(), 0, v->maximum()));
    h->setValue(std::clamp(h->value() + FScrollAnchor.x() - point.x(), 0, h->maximum()));
    return;
  }
  const bool editing = EditorMode == TEditorMode::Edit && FMap;
  if (buttons & Qt::LeftButton) {
    // 2.
    if (!editing) {
      PressAt(*this, Qt::LeftButton, point, TPress::Drag);
      FLastPoint = point;
      return;
    }
    int x = 0, y = 0, side = 0;
    if (!FMap->HitTest(point, x, y, side) || !FMap->Inside(x, y) || (x == FLastCellX && y == FLastCellY)) return;
    if (EditKind == kiItems || EditKind == kiMonsters) {
      if (FDragPlaced && FDragPlaced == FCurrent) ListBox2DragDrop(ListBox2, Image1, point);
    } else if (EditableMap() && EditKind >= kiWalls && EditKind <= kiNPCs) {
      FocusBrowser(*this);
      WalkCells(FLastCellX, FLastCellY, x, y, [&](int cx, int cy) {
        if (FMap->Inside(cx, cy)) PressCell(*this, Qt::LeftButton, TPress::Drag, cx, cy, FLastSide);
      });
    }
    FLastCellX = x;
    FLastCellY = y;
    FLastPoint = point;
    return;
  }
  if (buttons & Qt::RightButton) {
    // 3.
    if (EditorMode == TEditorMode::Lib) {
      PressAt(*this, Qt::RightButton, point, TPress::Drag);
      FLastPoint = point;
      return;
    }
    if (EditKind != kiMonsters || !EditableMap() || !FSizedMonster || FSizedMonster != FCurrent) return;
    int x = 0, y = 0, side = 0;
    if (!FMap->HitTest(point, x, y, side) || !FMap->Inside(x, y) || (x == FLastCellX && y == FLastCellY)) return;
    RedrawCursorCell();
    FMap->CursorX = x;
    FMap->CursorY = y;
    const TArea a = FSizedMonster->Area;
    SetMonsterRect(FSizedMonster, TArea{a.Left, a.Top, std::max(a.Left, x), std::max(a.Top, y)});
    RedrawCursorCell();
    FLastCellX = x;
    FLastCellY = y;
    UpdateStatusFields();
  }
}

void TForm1::Image1MouseUp() {
  FDragPlaced = nullptr;
  FSizedMonster = nullptr;
}

void TForm1::ScrollBox2MouseDown() { FocusBrowser(*this); }

void TForm1::SetMonsterRect(TMonster *monster, const TArea &area) {
  if (!monster) return;
  const TArea old = monster->Area;
  // The grid may hold rows of the monster not yet written back: they count
  // as the state before.
  SelectElement(FMap);
  const TRows rowsBefore = SnapshotRows(*monster->Params);
  {
    TTableUpdate update(tblMain);
    // The monster's rows go back into its list before they are rewritten.
    SelectElement(FMap);
    monster->Area = area;
    monster->Params->SetValue("x", std::to_string(area.Left));
    monster->Params->SetValue("y", std::to_string(area.Top));
    monster->Params->SetValue("sizeX", std::to_string(area.Right - area.Left));
    monster->Params->SetValue("sizeY", std::to_string(area.Bottom - area.Top));
    SelectElement(monster);
  }
  if (FMap && monster->OwnerList == FMap->Monsters.get()) FMap->Modified = true;
  const bool sized = old.Left == area.Left && old.Top == area.Top;
  auto *step = new TAreaCommand(*this, FMap, monster, old, rowsBefore, FStroke,
                                (sized ? "size monster " : "move monster ") + ToDisplay(monster->Name));
  if (step->Empty()) delete step;
  else RecordEdit(step);
  FModified = true;
  DrawMapRect(std::min(old.Left, area.Left), std::min(old.Top, area.Top), std::max(old.Right, area.Right),
              std::max(old.Bottom, area.Bottom));
}

// ---------------------------------------------------------------- keyboard

bool TForm1::ListBox1KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if ((modifiers & Qt::ControlModifier) || EditorMode == TEditorMode::Lib) return false;
  if (!EditableMap() || EditKind < kiWalls || EditKind > kiNPCs) return false;
  const bool shift = modifiers & Qt::ShiftModifier;
  switch (key) {
    case Qt::Key_Up: MoveCursor(0, 1, -1, shift); break;
    case Qt::Key_Down: MoveCursor(0, -1, -1, shift); break;
    case Qt::Key_Left: MoveCursor(-1, 0, -1, shift); break;
    case Qt::Key_Right: MoveCursor(1, 0, -1, shift); break;
    case Qt::Key_Home: MoveCursor(0, 0, 0, shift); break;
    case Qt::Key_PageUp: MoveCursor(0, 0, 1, shift); break;
    case Qt::Key_PageDown: MoveCursor(0, 0, 2, shift); break;
    case Qt::Key_End: MoveCursor(0, 0, 3, shift); break;
    default: return false;
  }
  return true;
}

void TForm1::MoveCursor(int dx, int dy, int side, bool place) {
  if (!EditableMap() || EditKind < kiWalls || EditKind > kiNPCs || EditorMode == TEditorMode::Lib) return;
  const int oldX = FMap->CursorX, oldY = FMap->CursorY;
  const int x = std::clamp(oldX + dx, 0, FMap->SizeX - 1);
  const int y = std::clamp(oldY + dy, 0, FMap->SizeY - 1);
  // At the edge a step goes nowhere: with Shift it must not toggle the edge cell again.
  if ((dx != 0 || dy != 0) && x == oldX && y == oldY) return;
  FocusBrowser(*this);
  // The cursor cell keeps the grid's rows of the old place until the press moves it.
  const int newSide = side >= 0 ? side : FMap->CursorSide;
  ++FStroke;
  PressCell(*this, place ? Qt::LeftButton : Qt::MiddleButton, TPress::Key, x, y, newSide);
  // Shift+arrow never paints out of sight.
  EnsureCursorVisible();
}

// ---------------------------------------------------------------- drag and drop

bool TForm1::ListBox2DragOver(const QObject *source, const QObject *target) const {
  if (EditorMode != TEditorMode::Edit || !EditableMap() || !source) return false;
  if (source == TreeView1) return SelectedIndex() >= 0 && EditKind >= kiItems && EditKind <= kiNPCs;
  if (frmCodeEdit && source == frmCodeEdit->ComboBox2)
    return target == Image1 && frmCodeEdit->CurrentElement == FMap && frmCodeEdit->CurrentEvents == FMap->Events.get() &&
           FMap->Events->IndexOfName(frmCodeEdit->CurrentEventName) >= 0;
  if (source == ListBox2) return target == Image1 && (EditKind == kiItems || EditKind == kiMonsters);
  return false;
}

void TForm1::ListBox2DragDrop(const QObject *source, const QObject *target, QPoint point) {
  if (!ListBox2DragOver(source, target)) return;
  int tx = FMap->CursorX, ty = FMap->CursorY, side = FMap->CursorSide;
  if (target == Image1 && (!FMap->HitTest(point, tx, ty, side) || !FMap->Inside(tx, ty))) return;

  // An event to another place.
  if (frmCodeEdit && source == frmCodeEdit->ComboBox2) {
    const std::string oldName = frmCodeEdit->CurrentEventName;
    const TEventPlace place = ReadEventPlace(oldName);
    std::string newName = place.Base + "[" + std::to_string(tx) + "," + std::to_string(ty);
    if (EditKind == kiWalls) newName += "," + std::to_string(side);
    newName += "]";
    if (newName == oldName) return;
    if (const int at = FMap->Events->IndexOfName(newName); at >= 0 && at != FMap->Events->IndexOfName(oldName)) {
      DialogService::instance().ShowError(this, "Event with name " + ToDisplay(newName) + " already exists!");
      return;
    }
    // Code typed before is a step of its own; the rename is the move's, so the
    // code editor records none for it.
    frmCodeEdit->StoreCode();
    auto recorder = std::exchange(frmCodeEdit->Links.Edit, nullptr);
    try {
      frmCodeEdit->RenameCurrentEvent(newName);
    } catch (...) {
      frmCodeEdit->Links.Edit = std::move(recorder);
      throw;
    }
    frmCodeEdit->Links.Edit = std::move(recorder);
    RecordEdit(new TEventMoveCommand(*this, FMap, oldName, newName));
    FMap->Modified = true;
    FModified = true;
    RedrawCell(tx, ty);
    if (place.HasCell) RedrawCell(place.X, place.Y);
    return;
  }

  const int oldX = FMap->CursorX, oldY = FMap->CursorY;
  auto moveCursor = [&] {
    FMap->CursorX = tx;
    FMap->CursorY = ty;
    RedrawCell(oldX, oldY);
    RedrawCell(tx, ty);
  };
  const bool fromBrowser = source == TreeView1;
  // A drop is a step of its own; the cells of a drag on the canvas are one.
  if (!FDragPlaced) ++FStroke;
  // A drag out of the element list starts without a click: its entry becomes current here.
  if (source == ListBox2 && !FDragPlaced)
    if (QListWidgetItem *entry = ListBox2->currentItem())
      if (auto *thing = static_cast<TListedItem *>(entry->data(Qt::UserRole).value<void *>()); thing && thing != FCurrent)
        SelectElement(thing);
  const int index = SelectedIndex();
  switch (EditKind) {
    case kiItems:
      if (fromBrowser) {
        if (!ItemDefs || index < 0 || index >= ItemDefs->Count()) return;
        TItem *item = FMap->AddItem(static_cast<TItemDef *>(ItemDefs->Item(index)), tx, ty);
        RecordEdit(new TPlacedCommand(*this, FMap, item, false, FMap->Items->Count() - 1, true));
      } else if (TItem *item = PlacedItemOf(FMap, FCurrent)) {
        const int fromX = item->X, fromY = item->Y;
        FMap->MoveItem(item, tx, ty);
        if (fromX != tx || fromY != ty) RecordEdit(new TMoveItemCommand(*this, FMap, item, fromX, fromY, FStroke));
        FMap->Modified = true;
        RedrawCell(fromX, fromY);
      } else {
        return;
      }
      moveCursor();
      break;
    case kiMonsters:
      if (fromBrowser) {
        if (!MonsterDefs || index < 0 || index >= MonsterDefs->Count()) return;
        TMonster *m = FMap->AddMonster(static_cast<TMonsterDef *>(MonsterDefs->Item(index)), tx, ty);
        RecordEdit(new TPlacedCommand(*this, FMap, m, true, FMap->Monsters->Count() - 1, true));
        moveCursor();
      } else if (TMonster *m = PlacedMonsterOf(FMap, FCurrent)) {
        moveCursor();
        // Moved by the cursor's offset, kept whole on the map.
        const TArea a = m->Area;
        const int w = a.Right - a.Left, h = a.Bottom - a.Top;
        const int left = std::clamp(tx + (a.Left - oldX), 0, std::max(0, FMap->SizeX - 1 - w));
        const int top = std::clamp(ty + (a.Top - oldY), 0, std::max(0, FMap->SizeY - 1 - h));
        SetMonsterRect(m, m->MoveTo(left, top));
      } else {
        return;
      }
      break;
    case kiNPCs: {
      auto *npc = dynamic_cast<TNPC *>(FEdited);
      if (!npc) return;
      // Its rows in the grid go back into its list first: they are the state before.
      SelectElement(FMap);
      const TArea before = npc->Area;
      const TRows rowsBefore = SnapshotRows(*npc->Params);
      npc->SetPosition(tx, ty);
      npc->Params->SetValue("map", FMap->Name);
      auto *step = new TAreaCommand(*this, nullptr, npc, before, rowsBefore, FStroke, "place NPC " + ToDisplay(npc->Name));
      if (step->Empty()) delete step;
      else RecordEdit(step);
      SelectElement(npc);
      RedrawCell(tx, ty);
      break;
    }
    default:
      return;
  }
  FModified = true;
  RefreshElementList();
  UpdateStatusFields();
}

// ---------------------------------------------------------------- palette

void TForm1::ToolButton19Click(int index) { FColorIndex = std::clamp(index, 0, PaletteSize - 1); }

void TForm1::ToolButton41MouseUp(int index) {
  if (index < FirstUserColor || index >= PaletteSize) return;
  QColor colour = ColorOfValue(MapPalette[size_t(index)]);
  if (!DialogService::instance().PickColor(this, colour) || !colour.isValid()) return;
  const uint32_t before = MapPalette[size_t(index)];
  MapPalette[size_t(index)] = ValueOfColor(colour);
  BuildPaletteImages();
  // The cached renderings hold the old colour.
  ApplyZoomToLibraries();
  if (MapPalette[size_t(index)] != before)
    RecordEdit(new TPaletteCommand(*this, index, before, MapPalette[size_t(index)]));
  Image1->update();
  TreeView1->viewport()->update();
}
