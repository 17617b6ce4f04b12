/*
 * Implements the element base class and helpers for pictures and records. LoadFromStream reads the
 * name and the pattern lines, then calls LoadParams. LoadParams replaces Params and Events with
 * lists read through ReadRecordList, then runs ApplyParams, which calls ParamChanged for each
 * entry. SaveToStream writes the same record in the same order. Pattern rendering runs
 * PreparePatternPicture, FillPatternCell and ApplyTransparentMarker in that order, and each
 * preparation moves a file-wide revision counter. Pictures are looked up under ProjectDir first,
 * then DataDir.
 */
#include "tlisteditem.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <stdexcept>

#include "defs/fields.h"
#include "defs/startupglobals.h"
#include "gdirect.h"
#include "mappalette.h"
#include "platform/textcodec.h"
#include "platform/textutil.h"
#include "worlddefs.h"

namespace {

// Lists inside a record must be closed by their end marker; running out of data
// before it means the file was cut short (or announced more than it holds).
[[noreturn]] void ThrowCutShort(const TZQFileStream &stream, const std::string &element) {
  // The file name, or "(memory)" when the stream has none.
  throw EFormatError("The file ends inside the record of \"" + QuoteCut(element) + "\": " +
                     FileNameToBytes(stream.FileName().isEmpty() ? QStringLiteral("(memory)") : stream.FileName()));
}

}  // namespace

// Loads items until one fails to load, which is the list's end marker. Data that ends before a
// read, or right after an item was read, means the marker never came.
void ReadRecordList(TZQFileStream &stream, TParList &list, const std::string &element) {
  for (;;) {
    if (stream.AtEnd()) ThrowCutShort(stream, element);
    std::unique_ptr<TLoadSaveItem> item = list.NewItem();
    if (!item->LoadFromStream(stream)) {
      // A text-form end marker is a token closed by its terminator; blanks that
      // run into the end of the data are what is left of a cut file.
      if (!stream.IsBinary() && stream.AtEnd()) {
        // Steps back one byte to check that the last byte read was the terminator; anything else
        // means the final token was cut short.
        stream.Seek(stream.Position() - 1);
        if (stream.ReadByte() != TokenEnd) ThrowCutShort(stream, element);
      }
      return;
    }
    if (stream.AtEnd()) ThrowCutShort(stream, element);
    // Items with an empty name are dropped rather than added.
    if (item->Name.empty()) continue;
    list.Add(std::move(item));
  }
}

TListedItem::TListedItem(std::string typeName, TListedList *owner)
    : TListedItem(std::move(typeName), owner, TNoDefaults{}) {
  CreateDefaultParams(TypeName, *Params);
}

TListedItem::TListedItem(std::string typeName, TListedList *owner, TNoDefaults)
    : TypeName(std::move(typeName)), Shared(LoadingShared), OwnerList(owner) {
  Events = std::make_unique<TEventList>(TypeName);
  Params = std::make_unique<TParList>(TypeName);
}

TListedItem::~TListedItem() = default;

bool TListedItem::LoadFromStream(TZQFileStream &stream) {
  // An empty name means the end of the list: false, with nothing more read.
  Name = stream.ReadCommentedToken();
  if (Name.empty()) return false;
  int w = 0, h = 0;
  // The base size is 0 x 0, so only subclasses that report a size read pattern lines.
  GetPatternSize(w, h);
  for (int r = 0; r < h; ++r) {
    const int64_t mark = stream.Position();
    const std::string_view line = stream.ReadTokenView();
    // The row is cleared first, so cells a short line doesn't reach stay 0.
    for (int c = 0; c < w; ++c) Pattern[r][c] = 0;
    if (!line.empty() && line[0] == '#') {
      // Characters beyond the width are ignored. Example: with w=3, "#ab" gives n=2, and cell 2
      // stays 0.
      const size_t n = std::min(line.size() - 1, size_t(w));
      for (size_t c = 0; c < n; ++c) {
        const size_t v = PatternAlphabet.find(line[c + 1]);
        if (v == std::string::npos)
          throw EFormatError("Bad pattern character \"" + std::string(1, line[c + 1]) + "\" in line " +
                             std::to_string(r) + " of \"" + QuoteCut(Name) + "\": " + FileNameToBytes(stream.FileName()));
        Pattern[r][c] = uint8_t(v);
      }
    } else {
      // No pattern line here: the token starts the parameter list.
      stream.Seek(mark);
    }
  }
  LoadParams(stream, TypeName);
  return true;
}

void TListedItem::SaveToStream(TZQFileStream &stream) {
  if (Shared) return;
  stream.WriteToken(Name);
  int w = 0, h = 0;
  GetPatternSize(w, h);
  for (int r = 0; r < h; ++r) {
    // Each line token starts with CRLF and '#', which is the '#' LoadFromStream looks for. at()
    // throws when a cell value lies beyond PatternAlphabet.
    std::string line = "\r\n#";
    for (int c = 0; c < w; ++c) line += PatternAlphabet.at(Pattern[r][c]);
    stream.WriteToken(line);
  }
  SaveParams(stream);
}

void TListedItem::GetPatternSize(int &width, int &height) const {
  width = 0;
  height = 0;
}

void TListedItem::LoadParams(TZQFileStream &stream, const std::string &typeWord) {
  // Any earlier lists, defaults included, are replaced. Parameters are read before events, the
  // order SaveParams writes them in.
  TypeName = typeWord;
  Shared = LoadingShared;
  Params = std::make_unique<TParList>(typeWord);
  Events = std::make_unique<TEventList>(typeWord);
  ReadRecordList(stream, *Params, Name);
  ReadRecordList(stream, *Events, Name);
  ApplyParams();
}

void TListedItem::SaveParams(TZQFileStream &stream) {
  Params->SaveToStream(stream);
  Events->SaveToStream(stream);
}

// With DirectDraw the cells are painted on each call. Otherwise the cached picture for this zoom
// is drawn, which draws nothing while it is missing or null.
void TListedItem::DrawAt(QPainter &canvas, int x, int y, int orientation, int zoom) {
  if (DirectDraw) {
    DrawPattern(canvas, x + zoom - 2, y + zoom - 2, orientation, zoom);
    return;
  }
  const auto &pic = PatternPictures[size_t(PictureIndex(zoom))];
  if (pic && !pic->isNull()) canvas.drawImage(x + zoom - 2, y + zoom - 2, *pic);
}

bool TListedItem::ParamChanged(const std::string &name, const std::string &value) {
  // The base reacts only to the "image" parameter.
  return SetImageParam(name, value, "image");
}

void TListedItem::RenderPattern() {
  int w = 0, h = 0;
  GetPatternSize(w, h);
  // An element without a pattern keeps whatever pictures it had.
  if (w < 1 || h <= 0) return;
  // A MapZoom of 1 renders index 1 twice; a zoom below 1 is skipped.
  for (int z : {1, int(MapZoom)}) {
    if (z < 1) continue;
    auto &pic = PatternPictures[size_t(PictureIndex(z))];
    PreparePatternPicture(pic, w * z, h * z);
    // What DrawPattern paints, without a painter's state for every cell: a
    // zoom change draws every element of the libraries again.
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) FillPatternCell(*pic, c * z, r * z, z, PatternColor(Pattern[r][c]));
    ApplyTransparentMarker(*pic);
  }
}

// Orientation is ignored; cells lie cellSize apart from (x, y).
void TListedItem::DrawPattern(QPainter &canvas, int x, int y, int /*orientation*/, int cellSize) {
  int w = 0, h = 0;
  GetPatternSize(w, h);
  canvas.setBrush(Qt::SolidPattern);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c)
      DrawPatternCell(canvas, x + c * cellSize, y + r * cellSize, cellSize, PatternColor(Pattern[r][c]));
}

void TListedItem::ApplyParams() {
  // Index-based: a handler may store its parameter again (SetValue), which
  // finds the existing entry and never inserts before the current one.
  for (int i = 0; i < Params->Count(); ++i) {
    const TPar *p = Params->Par(i);
    // Name and value are copied, since a handler may store the parameter again while it runs.
    const std::string name = p->Name, value = p->Value;
    ParamChanged(name, value);
  }
}

QString TListedItem::GetFolder() const { return Shared ? DataDir : ProjectDir; }

bool TListedItem::SetImageParam(const std::string &name, const std::string &value, const std::string &imageParam) {
  // Without ImagePreview nothing is stored and the result is false.
  if (!ImagePreview) return false;
  bool result = false;
  TField *field = DefinedField(TypeName, name);
  // A directory field is stored, then the picture is reloaded from the picture field's base folder
  // plus the current image value.
  if (dynamic_cast<TDirField *>(field)) {
    Params->SetValue(name, value);
    if (auto *pic = dynamic_cast<TPictureField *>(DefinedField(TypeName, imageParam))) {
      Image = LoadPictureSearch(std::move(Image), pic->BaseFolder(*Params) + Params->GetValue(imageParam));
      result = true;
    }
  }
  // The image parameter itself is always stored and reported as changed, and it is reloaded only
  // when it is a picture field. An unreadable file leaves Image null.
  if (name == imageParam) {
    if (auto *pic = dynamic_cast<TPictureField *>(field))
      Image = LoadPictureSearch(std::move(Image), pic->BaseFolder(*Params) + value);
    Params->SetValue(name, value);
    result = true;
  }
  return result;
}

void TListedItem::DrawPatternCell(QPainter &canvas, int x, int y, int size, uint32_t colour) {
  // Source mode writes the marker colour exactly instead of blending it.
  if (!DirectDraw) {
    // Every pixel is set, the marker included, so the cache keeps its colour key.
    canvas.save();
    canvas.setCompositionMode(QPainter::CompositionMode_Source);
    canvas.fillRect(x, y, size, size, ColorOfValue(colour));
    canvas.restore();
    return;
  }
  // Direct drawing skips the marker, so what lies below shows through.
  if (colour == TransparentColor) return;
  const QColor c = ColorOfValue(colour);
  // A 1-pixel cell is filled directly; larger cells are drawn as a rectangle with pen and brush in
  // the colour.
  if (size == 1) {
    canvas.fillRect(x, y, 1, 1, c);
    return;
  }
  canvas.save();
  canvas.setPen(c);
  canvas.setBrush(c);
  GdiRectangle(canvas, x, y, x + size, y + size);
  canvas.restore();
}

uint32_t TListedItem::PatternColor(uint8_t value) {
  // 0 is transparent, and a value at or above PaletteSize throws; otherwise the value indexes
  // MapPalette.
  if (value == 0) return TransparentColor;
  if (value >= PaletteSize) throw std::out_of_range("Pattern colour " + std::to_string(value) + " is out of range");
  return MapPalette[value];
}

int TListedItem::Position() const { return OwnerList ? OwnerList->IndexOf(this) : -1; }

// A negative position gives 0 and position p gives p + 1: 254 gives 255, and 255 throws.
uint8_t CellByteOf(int position) {
  if (position < 0) return 0;
  if (position >= 255)
    throw std::out_of_range("The element at library position " + std::to_string(position) +
                            " cannot be stored in a map cell: a cell refers only to the first 255 elements of a library");
  return uint8_t(position + 1);
}

// Backslashes become slashes before the bytes are turned into a QString.
static QString NativePath(std::string path) {
  for (char &c : path)
    if (c == '\\') c = '/';
  return FileNameFromBytes(path);
}

// A missing file returns the picture as passed, or a new empty QImage for null. An unreadable file
// returns null, releasing the picture passed in.
std::unique_ptr<QImage> LoadPicture(std::unique_ptr<QImage> picture, const QString &fileName) {
  QString name = fileName;
  name.replace('\\', '/');
  if (!picture) picture = std::make_unique<QImage>();
  if (!QFileInfo(name).isFile()) return picture;
  QImageReader reader(name);
  QImage loaded = reader.read();
  if (loaded.isNull()) return nullptr;
  *picture = std::move(loaded);
  return picture;
}

std::unique_ptr<QImage> LoadPictureSearch(std::unique_ptr<QImage> picture, const std::string &imageValue) {
  std::string value = imageValue;
  // The bar is cut first, then the comma: "pic,1|x" becomes "pic,1", then "pic".
  if (size_t bar = value.find('|'); bar != std::string::npos) value.resize(bar);
  if (size_t comma = value.find(','); comma != std::string::npos) value.resize(comma);
  QString rel = NativePath(value);
  // The folders end with "/"; a value written from the root ("\images\...") must
  // not give a double separator.
  while (rel.startsWith('/')) rel.remove(0, 1);
  QString path = ProjectDir + rel;
  // When neither folder holds the file, LoadPicture finds no file and returns the picture
  // unchanged.
  if (!QFileInfo(path).isFile()) path = DataDir + rel;
  return LoadPicture(std::move(picture), path);
}

namespace {
uint64_t PicturesRevision = 0;
}  // namespace

uint64_t PatternPicturesRevision() { return PicturesRevision; }

void PreparePatternPicture(std::unique_ptr<QImage> &picture, int width, int height) {
  // Counted on each call, even when the picture is reused.
  ++PicturesRevision;
  // Reallocated only when the size or format differs; cleared to the marker in either case.
  if (!picture || picture->width() != width || picture->height() != height ||
      picture->format() != QImage::Format_ARGB32)
    picture = std::make_unique<QImage>(width, height, QImage::Format_ARGB32);
  picture->fill(ColorOfValue(TransparentColor));
}

void FillPatternCell(QImage &picture, int x, int y, int size, uint32_t colour) {
  // Clipped to the picture. Example: x=10 and size 4 on a 12-pixel width write columns 10 and 11.
  // Pictures that aren't 32-bit are left untouched.
  const QRect r = QRect(x, y, size, size) & picture.rect();
  if (r.isEmpty() || picture.depth() != 32) return;
  const QRgb pixel = ColorOfValue(colour).rgba();
  uchar *const bits = picture.bits();
  const qsizetype bpl = picture.bytesPerLine();
  for (int row = r.top(); row <= r.bottom(); ++row)
    std::fill_n(reinterpret_cast<QRgb *>(bits + row * bpl) + r.left(), r.width(), pixel);
}

void ApplyTransparentMarker(QImage &picture) {
  // rgb() carries alpha FF; pixels exactly equal to it become 0, which is transparent black.
  const QRgb key = ColorOfValue(TransparentColor).rgb();
  const int width = picture.width(), height = picture.height();
  if (picture.depth() != 32 || width <= 0) return;
  uchar *const bits = picture.bits();
  const qsizetype bpl = picture.bytesPerLine();
  for (int y = 0; y < height; ++y) {
    auto *line = reinterpret_cast<QRgb *>(bits + y * bpl);
    std::replace(line, line + width, key, QRgb(0));
  }
}

void RenderAll(TListedList &list) {
  for (int i = 0; i < list.Count(); ++i) list.Item(i)->RenderPattern();
}

int AskReplacement(const std::string &typeWord, const std::string &name, TLoadSaveList &list) {
  const TReplacementQuestion &question = ReplacementQuestion();
  // -1 when no question is installed.
  return question ? question(typeWord, name, list) : -1;
}
