// Showing the map (or, in Lib mode, the current element's pattern) on the
// canvas, placing the canvas in its scroll box, and the redraw requests.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QImageWriter>
#include <QListWidget>
#include <QPainter>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>

#include "defs/startupglobals.h"
#include "mainwindow/tform1.h"
#include "world/tmapevents.h"
#include "mainwindow/tmapcanvas.h"
#include "mainwindow/tminimapdock.h"
#include "platform/dialogservice.h"
#include "platform/textcodec.h"
#include "script/tfrmcodeedit.h"
#include "windows/editorwindows.h"
#include "world/mappalette.h"
#include "world/picturewriter.h"
#include "world/tmap.h"

QSize TForm1::CanvasSize() const {
  if (EditorMode == TEditorMode::Lib) {
    int w = 0, h = 0;
    if (FCurrent) FCurrent->GetPatternSize(w, h);
    return QSize(w * 6, h * 6);
  }
  if (!FMap) return QSize(0, 0);
  const int c = 13 * MapZoom;
  return QSize(FMap->SizeX * c, FMap->SizeY * c);
}

void TForm1::ShowMap(TMap *map) {
  if (!map) map = FEmptyMap.get();
  const bool another = map != FMap;
  // A drag does not carry over to another map.
  FDragPlaced = nullptr;
  FSizedMonster = nullptr;
  // 1.
  if (FMap) {
    FMap->ScrollTop = ScrollBox2->verticalScrollBar()->value();
    FMap->ScrollLeft = ScrollBox2->horizontalScrollBar()->value();
  }
  // 2.
  ScrollBox2->verticalScrollBar()->setValue(0);
  ScrollBox2->horizontalScrollBar()->setValue(0);
  FMap = map;
  Image1->move(0, 0);
  Image1->resize(CanvasSize());
  ScrollBox1Resize();
  // 3.
  if (map) {
    ScrollBox2->verticalScrollBar()->setValue(map->ScrollTop);
    ScrollBox2->horizontalScrollBar()->setValue(map->ScrollLeft);
  }
  // A map opened where its cursor is out of sight (a new map starts at the top,
  // its cursor on the bottom row) is scrolled to the cursor.
  if (another) EnsureCursorVisible();
  // 4.
  SelectElement(map);
  {
    const QSignalBlocker block(ComboBox2);
    ComboBox2->setCurrentIndex(map && map != FEmptyMap.get() ? ComboBox2->findData(map->Position()) : -1);
  }
  RedrawCanvas();
  if (map) FLastNames[0] = map->Name;
  UpdateStatusFields();
  UpdateNoMapNotice();
  OverviewMapShown();
}

void TForm1::ResizeMap(int width, int height) {
  if (!FMap) return;
  FMap->Resize(width, height);
  FMap->Params->SetValue("sizeX", std::to_string(width));
  FMap->Params->SetValue("sizeY", std::to_string(height));
  Image1->resize(CanvasSize());
  ScrollBox1Resize();
  RedrawCanvas();
}

void TForm1::ScrollBox1Resize() {
  // The canvas sits in a host the size of the scroll range: a margin of 10
  // around it, or centred when it is narrower (shorter) than the view.
  QWidget *host = ScrollBox2->widget();
  if (!host) return;
  const QSize client = ScrollBox2->viewport()->size();
  const QSize canvas = Image1->size();
  host->resize(std::max(canvas.width() + 20, client.width()), std::max(canvas.height() + 20, client.height()));
  const int left = canvas.width() < client.width() - 20 ? (client.width() - canvas.width()) / 2 : 10;
  const int top = canvas.height() < client.height() - 20 ? (client.height() - canvas.height()) / 2 : 10;
  Image1->move(left, top);
  if (NoMapLabel && NoMapLabel->isVisibleTo(host)) {
    NoMapLabel->adjustSize();
    NoMapLabel->move((host->width() - NoMapLabel->width()) / 2, top + canvas.height() + 8);
  }
}

void TForm1::UpdateNoMapNotice() {
  if (!NoMapLabel) return;
  const bool none = EditorMode == TEditorMode::Edit && !FLibraryOnly && FReady && FMap && FMap == FEmptyMap.get();
  if (none == NoMapLabel->isVisibleTo(NoMapLabel->parentWidget())) return;
  NoMapLabel->setVisible(none);
  ScrollBox1Resize();
}

void TForm1::Image1Paint(QPainter &canvas, const QRect &rect) {
  const int c = 13 * MapZoom;
  // The cached drawing covers every pixel of its cells with opaque blocks: only
  // what lies beyond the map needs the background (filling the whole view first
  // cost as much as drawing it).
  if (EditorMode == TEditorMode::Edit && FMap && !DirectDraw) {
    for (const QRect &r : QRegion(rect) - QRegion(0, 0, FMap->SizeX * c, FMap->SizeY * c))
      canvas.fillRect(r, ColorOfValue(ButtonFaceValue));
  } else {
    canvas.fillRect(rect, ColorOfValue(ButtonFaceValue));
  }
  if (EditorMode == TEditorMode::Lib) {
    if (!FCurrent) return;
    int w = 0, h = 0;
    FCurrent->GetPatternSize(w, h);
    const QColor shadow = palette().color(QPalette::Dark);
    for (int i = 0; i < h; ++i)
      for (int j = 0; j < w; ++j) {
        const uint8_t v = FCurrent->Pattern[i][j];
        const QColor colour = ColorOfValue(MapPalette[std::min<size_t>(v, MapPalette.size() - 1)]);
        canvas.setPen(v != 0 ? colour : shadow);
        canvas.setBrush(colour);
        canvas.drawRect(j * 6, i * 6, 5, 5);
      }
    return;
  }
  if (!FMap) return;
  TCellRange range;
  range.FirstX = rect.left() / c;
  range.LastX = rect.right() / c;
  range.FirstY = FMap->SizeY - 1 - rect.bottom() / c;
  range.LastY = FMap->SizeY - 1 - rect.top() / c;
  if (DirectDraw) FMap->PaintDirect(canvas, EditKind, range, NoFloors, FHiddenLayers);
  else FMap->PaintCached(canvas, EditKind, range, NoFloors, FHiddenLayers);
}

void TForm1::EnsureCursorVisible() {
  if (EditorMode == TEditorMode::Lib || !FMap || !FMap->Inside(FMap->CursorX, FMap->CursorY)) return;
  const int c = 13 * MapZoom;
  const QPoint centre = Image1->pos() + QPoint(FMap->CursorX * c + c / 2, (FMap->SizeY - 1 - FMap->CursorY) * c + c / 2);
  // Half a cell and a little room around it, so the cell's neighbours show too.
  const int margin = c / 2 + std::min(c, 20);
  ScrollBox2->ensureVisible(centre.x(), centre.y(), margin, margin);
}

TForm1::TZoomAnchor TForm1::ZoomAnchorNow(bool cursor, int zoom) const {
  TZoomAnchor a;
  if (!FMap || EditorMode == TEditorMode::Lib || zoom < 1) return a;
  const double c = 13.0 * zoom;
  const QPointF scroll(ScrollBox2->horizontalScrollBar()->value(), ScrollBox2->verticalScrollBar()->value());
  const QPointF canvas = QPointF(Image1->pos());
  if (cursor && FMap->Inside(FMap->CursorX, FMap->CursorY)) {
    a.MapPoint = QPointF(FMap->CursorX + 0.5, FMap->SizeY - 1 - FMap->CursorY + 0.5);
    a.ViewPoint = canvas + a.MapPoint * c - scroll;
    // A cursor out of sight cannot be kept in place: it is brought into the view.
    const QSizeF view = QSizeF(ScrollBox2->viewport()->size());
    if (a.ViewPoint.x() < 0 || a.ViewPoint.y() < 0 || a.ViewPoint.x() > view.width() || a.ViewPoint.y() > view.height())
      a.ViewPoint = QPointF(view.width() / 2, view.height() / 2);
  } else {
    const QSize view = ScrollBox2->viewport()->size();
    a.ViewPoint = QPointF(view.width() / 2.0, view.height() / 2.0);
    a.MapPoint = (scroll + a.ViewPoint - canvas) / c;
  }
  a.Valid = true;
  return a;
}

void TForm1::KeepZoomAnchor(const TZoomAnchor &anchor) {
  if (!anchor.Valid || !FMap || EditorMode == TEditorMode::Lib) return;
  const double c = 13.0 * MapZoom;
  const QPointF at = QPointF(Image1->pos()) + anchor.MapPoint * c - anchor.ViewPoint;
  // The scroll bars keep the values inside their ranges.
  ScrollBox2->horizontalScrollBar()->setValue(qRound(at.x()));
  ScrollBox2->verticalScrollBar()->setValue(qRound(at.y()));
}

void TForm1::RedrawCanvas() {
  if (FCanvasUpdateCount > 0) {
    FRedrawPending = true;
    return;
  }
  FRedrawPending = false;
  // In Lib mode the canvas takes the size of the pattern now shown.
  if (EditorMode == TEditorMode::Lib && Image1->size() != CanvasSize()) {
    Image1->resize(CanvasSize());
    ScrollBox1Resize();
  }
  Image1->update();
  if (FOverview) FOverview->View()->MapChanged();
}

void TForm1::DrawMapRect(int x1, int y1, int x2, int y2) {
  if (!FMap || EditorMode == TEditorMode::Lib) return;
  const int c = 13 * MapZoom;
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int low = std::min(y1, y2), high = std::max(y1, y2);
  Image1->update(QRect(left * c, (FMap->SizeY - 1 - high) * c, (right - left + 1) * c, (high - low + 1) * c));
  if (FOverview) FOverview->View()->CellsChanged(left, low, right, high);
}

void TForm1::RedrawCell(int x, int y) { DrawMapRect(x, y, x, y); }

void TForm1::RedrawCursorCell() {
  if (FMap) RedrawCell(FMap->CursorX, FMap->CursorY);
}

void TForm1::BeginCanvasUpdate() { ++FCanvasUpdateCount; }

void TForm1::EndCanvasUpdate() {
  if (FCanvasUpdateCount > 0) --FCanvasUpdateCount;
  if (FCanvasUpdateCount == 0 && FRedrawPending) RedrawCanvas();
}

namespace {
// A run of decimal digits directly followed by `end`; false for anything else.
bool ReadNumber(const QString &text, int &pos, QChar end, int &value) {
  const int start = pos;
  while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128) ++pos;
  if (pos == start || pos >= text.size() || text[pos] != end || pos - start > 6) return false;
  value = text.mid(start, pos - start).toInt();
  ++pos;
  return true;
}
}  // namespace

void TForm1::JumpToEventCell() {
  if (EditorMode == TEditorMode::Lib || !FMap || !frmCodeEdit) return;
  QListWidgetItem *entry = frmCodeEdit->ComboBox2->currentItem();
  if (!entry) return;
  const QString text = entry->text();
  const int open = text.indexOf('[');
  if (open < 0 || text.indexOf(']', open) < 0) return;
  int pos = open + 1, x = 0, y = 0, side = 0;
  if (!ReadNumber(text, pos, ',', x)) return;
  const bool withSide = text.indexOf(',', pos) >= 0;
  if (withSide) {
    if (!ReadNumber(text, pos, ',', y) || !ReadNumber(text, pos, ']', side)) return;
  } else if (!ReadNumber(text, pos, ']', y)) {
    return;
  }
  if (!FMap->Inside(x, y) || side < 0 || side > 3) return;
  RedrawCursorCell();
  FMap->CursorX = x;
  FMap->CursorY = y;
  FMap->CursorSide = side;
  RedrawCursorCell();
  EnsureCursorVisible();
  UpdateStatusFields();
}

void TForm1::ExportMapPng() {
  if (!FMap || FMap == FEmptyMap.get()) {
    DialogService::instance().MessageBox(this, DialogService::Information, "Choose a map to export first.");
    return;
  }
  const QString suggested = QDir::homePath() + "/" + ToDisplay(FMap->Name) + ".png";
  // The picture leaves out what the view does, and says so.
  QString caption = "Export map as PNG";
  if (FHiddenLayers) caption += " (leaves out: " + QString::fromStdString(HiddenLayerCaptions(FHiddenLayers)) + ")";
  const QString path = DialogService::instance().SaveFileName(this, caption, suggested, "PNG pictures (*.png)");
  if (path.isEmpty()) return;
  const int c = 13 * MapZoom;
  QImage picture(FMap->SizeX * c, FMap->SizeY * c, QImage::Format_RGB32);
  if (picture.isNull()) throw std::runtime_error("The map is too large to export at this zoom.");
  picture.fill(ColorOfValue(ButtonFaceValue));
  {
    QPainter p(&picture);
    const TCellRange all = TCellRange::Whole(FMap->SizeX, FMap->SizeY);
    if (DirectDraw) FMap->PaintDirect(p, EditKind, all, NoFloors, FHiddenLayers);
    else FMap->PaintCached(p, EditKind, all, NoFloors, FHiddenLayers);
  }
  WritePicturePng(picture, path);
}
