#pragma once
#include <exception>
#include <string>

class TListedItem;
class TListedList;
class TMap;
class TParList;

// What an undo step may ask of the window that shows the project. A step
// changes the model itself; for everything on screen it goes through this
// view, never to the window's widgets or state, so the window can change how
// it shows things without touching a step.
class TEditView {
public:
  virtual ~TEditView() = default;

  // The map the canvas shows; nullptr for none (or the placeholder).
  virtual TMap *ShownMap() const = 0;

  // --- showing where a step worked ---
  // The map in Edit mode with `kind` shown, the cursor on (x, y, side) and the
  // grid at the cursor; side -1 keeps the side.
  virtual void RevealMapCell(TMap *map, int kind, int x, int y, int side) = 0;
  // The element (or placed thing) selected where the grid shows its rows.
  virtual void RevealElement(TListedItem *element) = 0;
  // The browser shows `list` as it is now, `element` selected when it is in it.
  virtual void RevealList(TListedList *list, TListedItem *element) = 0;
  // The browser selects library position `position` of the kind shown.
  virtual void RevealLibraryPosition(int position) = 0;
  // Where a step on a parameter or event list shows its row: the owner (on its
  // map at the place `suffix` names when `map` is given), the page of `list`,
  // and `row` current when the grid shows that list at that place.
  struct TRowPlace {
    TListedItem *Owner = nullptr;
    TMap *Map = nullptr;  // the map whose list (or placed thing's) it is
    TParList *List = nullptr;
    bool Events = false;
    int Kind = -1;  // the kind shown with a map's own list
    std::string Suffix;
  };
  // `parentChanged`: the owner's node may have moved in the browser.
  virtual void RevealRow(const TRowPlace &place, const std::string &row, bool parentChanged) = 0;
  virtual void LeaveLibMode() = 0;

  // --- redrawing ---
  // Cells x1..x2, y1..y2 of `map`, where it is shown.
  virtual void RedrawCells(const TMap *map, int x1, int y1, int x2, int y2) = 0;
  // All of `map` where it is shown; nullptr: whatever map is shown.
  virtual void RedrawMap(const TMap *map) = 0;
  // Element pictures were rendered again; `palette`: from other colours, so
  // every cached rendering goes too.
  virtual void PicturesChanged(bool palette) = 0;
  // Values of the element the grid shows changed: its preview, its cell and
  // the placed things at the cursor follow.
  virtual void ValuesChanged() = 0;
  // Values of lists the grid may show changed underneath it: it reads them again.
  virtual void ListsChanged() {}
  // The placed things at the cursor may have changed.
  virtual void RefreshPlacedList() = 0;
  // A map's size, through the canvas when it is shown.
  virtual void ResizeMap(TMap *map, int width, int height) = 0;

  // --- letting go before a step changes what is shown ---
  // A placed thing about to leave its list (nullptr: whatever the code editor shows).
  virtual void LetGoOf(TListedItem *thing) = 0;
  // A map or element about to leave its list: nothing shown may point at it.
  virtual void AboutToRemove(TListedItem *element) = 0;
  // The code editor stores its text and lets go of the events it shows.
  virtual void ReleaseCodeEditor() = 0;
  // The grid's own edit of `list` ends before a step changes the list: a row
  // being typed is posted (or dropped) and the table is not written back.
  virtual void ReleaseList(TParList *list) = 0;
  // A step changed `list` underneath: where the grid shows it, its rows are
  // read again (a later edit must not write the old ones back).
  virtual void ListChanged(TParList *list) = 0;

  // A change the history does not hold was made (or found); `map`, when
  // given, is the map whose file it changes (marked for the autosave).
  virtual void MarkOutsideEdit(TMap *map = nullptr) = 0;
  // A step that failed says why; the window stays usable.
  virtual void ReportError(const std::exception &e) = 0;
};
