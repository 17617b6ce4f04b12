#pragma once
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "defs/parlist.h"
#include "platform/savefile.h"

class QPainter;
class TListedList;

constexpr int PatternMax = 11;  // patterns are at most 11 x 11

// Every element the designer edits: library elements (walls, floors, ceilings,
// objects, item, monster and NPC definitions), maps and the things placed on
// maps. An element owns its parameters, events, picture and cached renderings;
// its list owns the element.
class TListedItem : public TLoadSaveItem {
public:
  // Shared := LoadingShared; Params filled with the defaults of `typeName`
  // from the value definitions (when they are loaded).
  TListedItem(std::string typeName, TListedList *owner);
  // With empty Params: for a record about to be read, whose lists all come from
  // the file (the defaults would be thrown away unread).
  struct TNoDefaults {};
  TListedItem(std::string typeName, TListedList *owner, TNoDefaults);
  ~TListedItem() override;
  TListedItem(const TListedItem &) = delete;
  TListedItem &operator=(const TListedItem &) = delete;

  // One element record: name, pattern lines, parameters, events. False for an
  // empty name (the end of the list). A character outside PatternAlphabet in a
  // pattern line throws EFormatError naming the stream's file.
  bool LoadFromStream(TZQFileStream &stream) override;
  // Nothing at all for a Shared element.
  void SaveToStream(TZQFileStream &stream) override;

  // Width and height of the pattern; 0, 0 for elements without one.
  virtual void GetPatternSize(int &width, int &height) const;
  // TypeName := typeWord, Shared := LoadingShared, new Params and Events read
  // from the stream, then ApplyParams.
  virtual void LoadParams(TZQFileStream &stream, const std::string &typeWord);
  virtual void SaveParams(TZQFileStream &stream);
  // Draws the element for a map cell or a browser line. x, y in pixels.
  virtual void DrawAt(QPainter &canvas, int x, int y, int orientation, int zoom);
  // True when the element's look changed and views showing it must redraw.
  virtual bool ParamChanged(const std::string &name, const std::string &value);
  // Rebuilds PatternPictures (and a wall's SidePictures) for zoom 1 and MapZoom.
  virtual void RenderPattern();
  virtual void DrawPattern(QPainter &canvas, int x, int y, int orientation, int cellSize);

  // ParamChanged for every parameter, in list order.
  void ApplyParams();
  // DataDir for a shared element, else ProjectDir.
  QString GetFolder() const;
  bool SetImageParam(const std::string &name, const std::string &value, const std::string &imageParam);
  static int PictureIndex(int zoom) { return zoom == 1 ? 1 : 0; }
  // One pattern cell: with DirectDraw off every pixel of the square is set to
  // `colour` (the transparent marker included); with it on the marker draws nothing.
  static void DrawPatternCell(QPainter &canvas, int x, int y, int size, uint32_t colour);
  // Palette colour of a pattern value, TransparentColor for 0. Values above 33
  // are a range error (std::out_of_range).
  static uint32_t PatternColor(uint8_t value);

  // Position in OwnerList, -1 when not in it.
  int Position() const;

  std::string TypeName;
  std::unique_ptr<TParList> Params;
  std::unique_ptr<TEventList> Events;
  std::unique_ptr<QImage> Image;  // none when empty
  bool Shared = false;
  // Index 0 at the current zoom, 1 at zoom 1. Pixels of the transparent marker
  // are made fully transparent once rendered, so drawing them skips those pixels.
  std::array<std::unique_ptr<QImage>, 2> PatternPictures;
  TListedList *OwnerList = nullptr;
  uint8_t Pattern[PatternMax][PatternMax] = {};
};

// An ordered list of elements: a library, the maps, the things placed on a map.
// Maps store an element's position + 1 in their cell bytes; files name elements.
class TListedList : public TLoadSaveList {
public:
  TListedItem *Item(int index) const { return static_cast<TListedItem *>(Items(index)); }
  TListedItem *FindItem(const std::string &name) const { return static_cast<TListedItem *>(FindByName(name)); }
};

// The byte a map cell stores for a library position (position + 1; 0 for -1).
// A position of 255 or more does not fit and throws std::out_of_range instead
// of wrapping to another element.
uint8_t CellByteOf(int position);

// Reads one parameter or event list of a record (text or length-prefixed form).
// Running out of data before the list's end marker (a file cut short, or one
// announcing more than it holds) throws EFormatError naming the file and `element`.
void ReadRecordList(TZQFileStream &stream, TParList &list, const std::string &element);

// Pictures. A missing file leaves the picture as it was; an unreadable one
// gives none.
std::unique_ptr<QImage> LoadPicture(std::unique_ptr<QImage> picture, const QString &fileName);
// Only the part of `imageValue` before "|" and before ","; looked up under
// ProjectDir first, then DataDir.
std::unique_ptr<QImage> LoadPictureSearch(std::unique_ptr<QImage> picture, const std::string &imageValue);

// Cached picture sized width x height in the pattern format, cleared to the marker.
void PreparePatternPicture(std::unique_ptr<QImage> &picture, int width, int height);
// One pattern cell of `colour` (a palette value, the marker included) as a
// size x size square at (x, y) of a prepared picture, clipped to it: written
// straight into the pixels, as a painter filling in Source mode would.
void FillPatternCell(QImage &picture, int x, int y, int size, uint32_t colour);
// Moves on whenever a pattern picture is drawn again: what was composed from
// the pictures before may be out of date.
uint64_t PatternPicturesRevision();
// Makes every pixel of the transparent marker fully transparent.
void ApplyTransparentMarker(QImage &picture);

// RenderPattern on every element of the list, in order.
void RenderAll(TListedList &list);

// Asks the installed replacement question (see SetReplacementQuestion): the
// position chosen in `list` for a missing `name`, or -1.
int AskReplacement(const std::string &typeWord, const std::string &name, TLoadSaveList &list);

// A library or map file that breaks its format; the message names the file.
class EFormatError : public EFileError {
public:
  using EFileError::EFileError;
};
