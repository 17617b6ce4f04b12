/*
 * Tests map parameter and event lists whose entry names end in a place: "[x,y]" for a cell,
 * "[x,y,side]" for a wall side, or nothing for the whole map. It checks which names a place
 * accepts and how they are shown, and that a place's entries pass through a properties table
 * without disturbing the others. It also checks that an orientation row appears only while objects
 * are edited and is never stored. Cell and side marks from the precomputed TMapMarks must match
 * those found by scanning the events directly.
 */
#include "mapfixture.h"

#include "defs/propertiestable.h"

using MapEvents = MapFixture;

TEST_F(MapEvents, PlacesAcceptAndDisplay) {
  TMapEventsList list;
  // A name belongs to a place only when the place ends the name and its first occurrence is that
  // ending; shown is the name with the place removed.
  struct Case {
    const char *name, *place;
    bool accepts;
    const char *shown;
  } cases[] = {
      {"onEnter[3,4]", "[3,4]", true, "onEnter"},
      {"onEnter[3,4]", "[3,4,1]", false, ""},
      {"onEnter[3,4]", "", false, ""},
      {"onEnter", "", true, "onEnter"},
      {"onEnter", "[3,4]", false, ""},
      {"open[3,4,1]", "[3,4,1]", true, "open"},
      {"open[3,4,1]", "[3,4]", false, ""},
      {"x[11,2]", "[1,2]", false, ""},       // the "[" belongs to the place
      {"a[3,4]b[5,6]", "[5,6]", true, "a[3,4]b"},
      {"a[3,4]b[5,6]", "[3,4]", false, ""},
      {"[3,4]x[3,4]", "[3,4]", false, ""},    // first occurrence must end the name
  };
  for (const Case &c : cases) {
    EXPECT_EQ(list.Accepts(c.name, c.place), c.accepts) << c.name << " at " << c.place;
    if (c.accepts) EXPECT_EQ(list.DisplayName(c.name, c.place), c.shown);
  }
  // AddPar appends the place to the name.
  list.AddPar("light", "1", "[5,6]");
  EXPECT_EQ(list.Par(0)->Name, "light[5,6]");
  EXPECT_EQ(CellPlace(3, 4), "[3,4]");
  EXPECT_EQ(SidePlace(3, 4, 1), "[3,4,1]");
  EXPECT_EQ(list.DefSection(), 1);
  EXPECT_EQ(TMapParList().DefSection(), 0);
}

TEST_F(MapEvents, StoringOnePlaceLeavesTheOthers) {
  auto map = TMap::CreateNew("m", Maps.get(), 8, 8);
  TMapParList &params = map->MapParams();
  params.AddPar("light", "1", "[5,6]");
  params.AddPar("light", "2", "[1,1]");
  params.AddPar("dark", "T", "");
  TPropertiesTable table;
  // ToTableAt shows only the entries at [5,6], with the place removed, so the row is found as
  // plain "light".
  params.ToTableAt(table, "[5,6]");
  ASSERT_TRUE(table.LocateName("light"));
  table.Edit();
  table.SetValue("9");
  table.Post();
  table.AppendRecord("fog", "");      // empty: not stored
  table.AppendRecord("mist", "yes");
  // Writing back replaces only the [5,6] entries, so light[1,1], the unplaced dark and sizeX keep
  // their values.
  params.FromTableAt(table, "[5,6]");
  EXPECT_EQ(params.GetValue("light[5,6]"), "9");
  EXPECT_EQ(params.GetValue("mist[5,6]"), "yes");
  EXPECT_EQ(params.IndexOfName("fog[5,6]"), -1);
  EXPECT_EQ(params.GetValue("light[1,1]"), "2");
  EXPECT_EQ(params.GetValue("dark"), "T");
  EXPECT_EQ(params.GetValue("sizeX"), "8");
}

TEST_F(MapEvents, OrientationRowOnlyWhileObjectsAreEditedAndNeverStored) {
  auto map = TMap::CreateNew("m", Maps.get(), 4, 4);
  map->CursorX = 2;
  map->CursorY = 3;
  map->CellRef(2, 3).Orientation = 2;
  TPropertiesTable table;
  // With EditKind at 2 no orientation row is offered; only kiObjects adds it, holding the cursor
  // cell's Orientation.
  EditKind = 2;
  map->MapParams().ToTableAt(table, "[2,3]");
  EXPECT_FALSE(table.LocateName("#orientation"));
  EditKind = kiObjects;
  map->MapParams().ToTableAt(table, "[2,3]");
  ASSERT_TRUE(table.LocateName("#orientation"));
  EXPECT_EQ(table.Value(), "2");
  // The row is shown for editing only; writing the table back stores it under neither the placed
  // nor the plain name.
  map->MapParams().FromTableAt(table, "[2,3]");
  EXPECT_EQ(map->MapParams().IndexOfName("#orientation[2,3]"), -1);
  EXPECT_EQ(map->MapParams().IndexOfName("#orientation"), -1);
  // EditKind is global, so it is reset for later tests.
  EditKind = 0;
}

TEST_F(MapEvents, MarksFindCellsAndSidesAnywhereInANameButNotLookalikes) {
  TMapEventsList events;
  events.AddPar("a[3,4]b", "x", "[7,7]");
  events.AddPar("door", "x", "[1,2,3]");
  events.AddPar("x", "y", "[11,2]");
  events.AddPar("lead", "y", "[05,1]");
  // A cell or side is found wherever it is written in a name, in the name itself or in its place.
  // "[11,2]" and "[05,1]" must not count as cell (1,2) or (5,1).
  const TMapMarks marks(events);
  struct Case {
    int x, y, kind;
    bool cell;
    bool side[4];
  } cases[] = {
      {3, 4, 0, true, {}},
      {7, 7, 2, true, {}},
      {1, 2, 0, false, {}},      // [1,2,3] is a side, [11,2] another cell
      {11, 2, 4, true, {}},
      {5, 1, 0, false, {}},      // "[05,1]" is not how cell 5,1 is written
      {1, 2, 1, false, {false, false, false, true}},
      {3, 4, 1, false, {}},      // the wall kind marks sides only
      {3, 4, 5, false, {}},      // kinds from 5 on mark nothing
  };
  for (const Case &c : cases) {
    // The fast path uses the precomputed marks and the slow path scans the events, and both must
    // give the same answer for every case.
    const TCellMarks fast = CellMarks(marks, c.x, c.y, c.kind);
    const TCellMarks slow = CellMarks(events, c.x, c.y, c.kind);
    EXPECT_EQ(fast.Cell, c.cell) << c.x << "," << c.y << " kind " << c.kind;
    EXPECT_EQ(slow.Cell, c.cell) << c.x << "," << c.y << " kind " << c.kind;
    for (int s = 0; s < 4; ++s) {
      EXPECT_EQ(fast.Side[s], c.side[s]) << c.x << "," << c.y << " side " << s;
      EXPECT_EQ(slow.Side[s], c.side[s]) << c.x << "," << c.y << " side " << s;
    }
  }
}
