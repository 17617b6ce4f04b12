/*
 * Reads and writes the things placed on maps (items, monsters and NPCs) and the lists that hold
 * them, and keeps their fields in step with their parameters. Each element's LoadFromStream wraps
 * the stream in a TMapFileReader that names what it reads, fills the parameter and event lists,
 * then calls ApplyParams. ParamChanged makes Def, Name and Area follow the named parameters. TNPC
 * builds on TMonster, adding a stored name before the monster part and a key-word list after it.
 * While reading, the lists create elements through NewLoadedItem, and they write a 16-bit count
 * before the records.
 */
#include "tplaced.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "dataset.h"
#include "tmap.h"
#include "tmapstream.h"

bool TryParseInt(const std::string &text, int &value) {
  // Every byte up to 32 (space and control characters) counts as blank and is trimmed from both
  // ends, so " -12\n" is read as "-12".
  size_t b = 0, e = text.size();
  while (b < e && uint8_t(text[b]) <= 32) ++b;
  while (e > b && uint8_t(text[e - 1]) <= 32) --e;
  // An empty or all-blank text is not a number.
  if (b == e) return false;
  size_t i = b;
  bool neg = false;
  // At most one sign is taken; neg records a minus, and i steps past the sign.
  if (text[i] == '+' || text[i] == '-') neg = text[i++] == '-';
  // A lone sign such as "-" has no digits and fails.
  if (i == e) return false;
  long long v = 0;
  for (; i < e; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    // The limit 2147483648 keeps v from overflowing on long digit strings and still lets
    // "-2147483648" through, which becomes INT_MIN after negation, while "+2147483648" is refused
    // by the range check below.
    if (v > 2147483648LL) return false;
  }
  if (neg) v = -v;
  if (v < INT_MIN || v > INT_MAX) return false;
  value = int(v);
  return true;
}

// ---- TItem

bool TItem::LoadFromStream(TZQFileStream &stream) {
  TMapFileReader r(stream);
  // Version-1 maps store the position as two bytes, later versions as two 16-bit words;
  // SaveToStream always writes words.
  if (MapFileVersion == 1) {
    X = r.Byte("item position");
    Y = r.Byte("item position");
  } else {
    X = r.Word("item position");
    Y = r.Word("item position");
  }
  // The lists made with the item are filled, not replaced: a map holds
  // thousands of items.
  Params->Clear();
  r.ParList(*Params, "item parameters");
  Events->Clear();
  r.ParList(*Events, "item events");
  // Applied only after the position and both lists are in place.
  ApplyParams();
  return true;
}

void TItem::SaveToStream(TZQFileStream &stream) {
  stream.WriteWord(X);
  stream.WriteWord(Y);
  SaveParams(stream);
}

void TItem::DrawAt(QPainter &canvas, int x, int y, int orientation, int zoom) {
  if (Def) Def->DrawAt(canvas, x, y, orientation, zoom);
}

bool TItem::ParamChanged(const std::string &name, const std::string &value) {
  // Only itemDef is handled here; any other parameter is left alone and reported as false.
  if (name != "itemDef") return false;
  TListedItem *found = ItemDefs ? ItemDefs->FindItem(value) : nullptr;
  // ItemDefs is taken to hold only TItemDef elements; the static cast does not check this.
  Def = static_cast<TItemDef *>(found);
  Name = found ? found->Name : "?????" + value;
  return true;
}

// ---- TMonster

void TMonster::ReadParamsChecked(TMapFileReader &r) {
  Params->Clear();
  r.ParList(*Params, "parameters of a placed monster");
  Events->Clear();
  r.ParList(*Events, "events of a placed monster");
}

bool TMonster::LoadFromStream(TZQFileStream &stream) {
  TMapFileReader r(stream);
  // Unlike an item, a monster record holds no position of its own: its area comes from the x, y,
  // sizeX and sizeY parameters.
  ReadParamsChecked(r);
  ApplyParams();
  return true;
}

// Area is not written separately, since it lives in the x, y, sizeX and sizeY parameters.
void TMonster::SaveToStream(TZQFileStream &stream) { SaveParams(stream); }

bool TMonster::ParamChanged(const std::string &name, const std::string &value) {
  if (name == "1monsterDef") {
    TListedItem *found = MonsterDefs ? MonsterDefs->FindItem(value) : nullptr;
    Name = found ? found->Name : "??" + name;
    return true;
  }
  // An empty value leaves the area unchanged and reports false for every name but 1monsterDef.
  if (value.empty()) return false;
  int v = 0;
  // Parsed once for all four names: an unparsable size collapses that side to one cell, while an
  // unparsable x or y leaves the area where it was.
  const bool ok = TryParseInt(value, v);
  if (name == "sizeX") {
    // Right is reset to Left before the size is added, so the size counts the columns beyond the
    // first: with Left 5, sizeX "2" gives Right 7, which covers columns 5 to 7.
    Area.Right = Area.Left;
    if (ok) Area.Right = Area.Left + v;
    return true;
  }
  if (name == "sizeY") {
    Area.Bottom = Area.Top;
    if (ok) Area.Bottom = Area.Top + v;
    return true;
  }
  if (name == "x") {
    // MoveTo keeps the width and height, so Area {1,1,3,2} moved to x 4 becomes {4,1,6,2}.
    if (ok) Area = MoveTo(v, Area.Top);
    return true;
  }
  if (name == "y") {
    if (ok) Area = MoveTo(Area.Left, v);
    return true;
  }
  return false;
}

TArea TMonster::MoveTo(int x, int y) const {
  // The extents are taken as absolute values, so even an area with Right below Left comes back
  // with Right >= Left and Bottom >= Top.
  const int w = std::abs(Area.Right - Area.Left), h = std::abs(Area.Bottom - Area.Top);
  return TArea{x, y, x + w, y + h};
}

void TMonster::SetPosition(int x, int y) {
  Area = MoveTo(x, y);
  // The parameters follow Area, so the stored x and y reproduce the same position when the
  // parameters are applied again.
  Params->SetValue("x", std::to_string(x));
  Params->SetValue("y", std::to_string(y));
}

// ---- TNPC

TNPC::TNPC(std::string typeName, TListedList *owner)
    : TMonster(typeName, owner), KeyWords(std::make_unique<TEventList>("NPC")) {}

TNPC::TNPC(std::string typeName, TListedList *owner, TNoDefaults n)
    : TMonster(typeName, owner, n), KeyWords(std::make_unique<TEventList>("NPC")) {}

bool TNPC::LoadFromStream(TZQFileStream &stream) {
  TMapFileReader r(stream);
  // The stored name comes first in an NPC record, before the monster's parameters and events.
  Name = r.Counted("NPC name");
  ReadParamsChecked(r);
  // A fresh list replaces any earlier key words, so reading into a used NPC does not pile them up.
  KeyWords = std::make_unique<TEventList>("NPC");
  r.ParList(*KeyWords, "NPC key words");
  ApplyParams();
  return true;
}

bool TNPC::ParamChanged(const std::string &name, const std::string &value) {
  // The NPC's name is its own and stored: the definition must not rename it.
  if (name == "1monsterDef") return true;
  return TMonster::ParamChanged(name, value);
}

void TNPC::SaveToStream(TZQFileStream &stream) {
  // Written in the order LoadFromStream reads: name, then parameters and events, then key words.
  stream.WriteToken(Name);
  SaveParams(stream);
  KeyWords->SaveToStream(stream);
}

// ---- lists

std::unique_ptr<TLoadSaveItem> TItemList::NewItem() { return std::make_unique<TItem>("item", this); }
std::unique_ptr<TLoadSaveItem> TMonstersList::NewItem() { return std::make_unique<TMonster>("monster", this); }
std::unique_ptr<TLoadSaveItem> TNPCsList::NewItem() { return std::make_unique<TNPC>("NPC", this); }
std::unique_ptr<TLoadSaveItem> TItemList::NewLoadedItem() {
  // Made without default parameters, so only what the file holds ends up in the element.
  return std::make_unique<TItem>("item", this, TListedItem::TNoDefaults{});
}
std::unique_ptr<TLoadSaveItem> TMonstersList::NewLoadedItem() {
  return std::make_unique<TMonster>("monster", this, TListedItem::TNoDefaults{});
}
std::unique_ptr<TLoadSaveItem> TNPCsList::NewLoadedItem() {
  return std::make_unique<TNPC>("NPC", this, TListedItem::TNoDefaults{});
}

void TItemList::LoadFromStream(TZQFileStream &stream) {
  TMapFileReader r(stream);
  // One 16-bit word, read the same way SaveToStream writes Count().
  const int count = r.Word("count of a placed list");
  for (int i = 0; i < count; ++i) {
    // Every record holds at least its empty lists: a count larger than what
    // remains is caught here, before anything is made for it.
    r.Need(1, "placed list");
    std::unique_ptr<TLoadSaveItem> item = NewLoadedItem();
    item->LoadFromStream(stream);
    // Added only after a complete read; a record whose reading throws is destroyed with its
    // unique_ptr and never joins the list.
    Add(std::move(item));
  }
}

void TItemList::SaveToStream(TZQFileStream &stream) {
  stream.WriteWord(Count());
  for (int i = 0; i < Count(); ++i) Items(i)->SaveToStream(stream);
}
