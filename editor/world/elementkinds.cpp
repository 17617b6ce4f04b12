#include "elementkinds.h"

#include <QPainter>

#include "dataset.h"
#include "defs/startupglobals.h"
#include "mappalette.h"

// ---- Walls ----

void TWall::GetPatternSize(int &width, int &height) const {
  width = 11;
  height = 4;
}

// Traced through the tables: side 0 starts at (1, 0) and runs right, side 1 at (12, 1) down, side
// 2 at (1, 12) right, side 3 at (0, 1) down.
void TWall::SideGeometry(int side, int &startX, int &startY, int &dx, int &dy) {
  // a, b pick the cell corner; (dx, dy) is the direction the strip runs.
  static const int a[4] = {0, 1, 0, 0}, b[4] = {0, 0, 1, 0};
  static const int ddx[4] = {1, 0, 1, 0}, ddy[4] = {0, 1, 0, 1};
  dx = ddx[side];
  dy = ddy[side];
  startX = 12 * a[side] + dx;
  startY = 12 * b[side] + dy;
}

void TWall::DrawPattern(QPainter &canvas, int x, int y, int side, int cellSize) {
  if (side < 0 || side > 3) return;
  int sx, sy, dx, dy;
  SideGeometry(side, sx, sy, dx, dy);
  canvas.setBrush(Qt::SolidPattern);
  // Only line 0 shows on maps; lines 1..3 are stored for the game.
  for (int c = 0; c < 11; ++c)
    DrawPatternCell(canvas, (x + c * dx) * cellSize, (y + c * dy) * cellSize, cellSize, PatternColor(Pattern[0][c]));
}

void TWall::RenderPattern() {
  // Pictures are made only for zoom 1 and the current MapZoom; a MapZoom below 1 makes none.
  for (int z : {1, int(MapZoom)}) {
    if (z < 1) continue;
    for (int side = 0; side < 4; ++side) {
      auto &pic = SidePictures[size_t(PictureIndex(z))][size_t(side)];
      const bool upright = side == 1 || side == 3;
      // Sides 1 and 3 run down, so their picture is z wide and 11 z tall; sides 0 and 2 are the
      // other way round, e.g. 33 x 3 pixels at zoom 3.
      PreparePatternPicture(pic, upright ? z : 11 * z, upright ? 11 * z : z);
      // The strip DrawPattern paints, at the picture's corner.
      int sx, sy, dx, dy;
      SideGeometry(side, sx, sy, dx, dy);
      for (int c = 0; c < 11; ++c) FillPatternCell(*pic, c * dx * z, c * dy * z, z, PatternColor(Pattern[0][c]));
      ApplyTransparentMarker(*pic);
    }
  }
}

void TWall::DrawAt(QPainter &canvas, int x, int y, int side, int zoom) {
  if (side < 0 || side > 3 || zoom < 1) return;
  int sx, sy, dx, dy;
  SideGeometry(side, sx, sy, dx, dy);
  if (DirectDraw) {
    // DrawPattern works in zoom steps, so the pixel origin is divided by the zoom, rounding down.
    DrawPattern(canvas, x / zoom + sx, y / zoom + sy, side, zoom);
    return;
  }
  const auto &pic = SidePictures[size_t(PictureIndex(zoom))][size_t(side)];
  // Example: side 1 at zoom 3 with x = 30 puts the picture's left edge at 30 + 3 * 12 = 66.
  if (pic && !pic->isNull()) canvas.drawImage(x + zoom * sx, y + zoom * sy, *pic);
}

bool TWall::ParamChanged(const std::string &name, const std::string &value) {
  // The folder is needed by the front picture whatever ImagePreview says.
  if (name == "imageDir") Params->SetValue(name, value);
  return SetImageParam(name, value, "imageFront");
}

// ---- Floors, ceilings, objects ----

void TFloor::GetPatternSize(int &width, int &height) const {
  width = 11;
  height = 11;
}

void TMObject::GetPatternSize(int &width, int &height) const {
  width = 11;
  height = 11;
}

// ---- Item definitions ----

void TItemDef::DrawAt(QPainter &canvas, int x, int y, int, int zoom) {
  if (Image && !Image->isNull()) canvas.drawImage(QRect(x, y, 12 * zoom, 12 * zoom), *Image);
}

bool TItemDef::ParamChanged(const std::string &name, const std::string &value) {
  if (name != "icon") return false;
  std::string base = value;
  const size_t dot = base.rfind('.');
  const size_t sep = base.find_last_of("/\\");
  // Only a dot after the last separator counts as an extension: "sword.png" becomes "sword", while
  // "old.set/sword" stays whole.
  if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) base.resize(dot);
  Image = LoadPictureSearch(std::move(Image), "\\images\\items\\" + base + ".gif");
  return true;
}

// ---- NPC definitions ----

TNPCDef::TNPCDef(std::string typeName, TListedList *owner) : TMonsterDef(std::move(typeName), owner) {
  KeyWords = std::make_unique<TEventList>(TypeName);
}

void TNPCDef::LoadParams(TZQFileStream &stream, const std::string &typeWord) {
  TMonsterDef::LoadParams(stream, typeWord);
  // The list made in the constructor is replaced by one for the file's type word. The key words
  // follow the base fields, the order SaveParams writes them in.
  KeyWords = std::make_unique<TEventList>(typeWord);
  ReadRecordList(stream, *KeyWords, Name);
}

void TNPCDef::SaveParams(TZQFileStream &stream) {
  TMonsterDef::SaveParams(stream);
  KeyWords->SaveToStream(stream);
}

// ---- Kinds ----

std::string GroupKeyOfKind(int kind) {
  switch (kind) {
    case kiWalls:
    case kiFloors:
    case kiCeilings:
    case kiObjects:
      return "group";
    case kiItems:
      return "kind";
    case kiMonsters:
    case kiNPCs:
      return "parent";
    default:
      return std::string();
  }
}
