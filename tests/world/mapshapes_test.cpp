// The cells and sides the map's drawing tools reach: lines without gaps,
// rectangles clipped to the map, outlines, walls between cells (each cell
// stores its own sides) and the regions a flood fill reaches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <tuple>

#include "mapfixture.h"
#include "world/elementkinds.h"
#include "world/mapshapes.h"

namespace {
std::set<std::tuple<int, int>> AsSet(const std::vector<QPoint> &cells) {
  std::set<std::tuple<int, int>> s;
  for (const QPoint &p : cells) s.insert({p.x(), p.y()});
  return s;
}
std::set<std::tuple<int, int, int>> AsSet(const std::vector<TCellSide> &sides) {
  std::set<std::tuple<int, int, int>> s;
  for (const TCellSide &c : sides) s.insert({c.X, c.Y, c.Side});
  return s;
}
}  // namespace

TEST(MapShapes, LinesHaveNoGapsInAllEightDirections) {
  const QPoint from(10, 10);
  const QPoint ends[] = {{16, 10}, {16, 13}, {16, 16}, {13, 16}, {10, 16}, {7, 16}, {4, 16}, {4, 13},
                         {4, 10},  {4, 7},   {4, 4},   {7, 4},   {10, 4},  {13, 4}, {16, 4}, {16, 7}};
  for (const QPoint &to : ends) {
    SCOPED_TRACE(testing::Message() << "to " << to.x() << "," << to.y());
    const std::vector<QPoint> cells = LineCells(from, to);
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.front(), from);
    EXPECT_EQ(cells.back(), to);
    const int dx = to.x() - from.x(), dy = to.y() - from.y();
    EXPECT_EQ(int(cells.size()), std::max(std::abs(dx), std::abs(dy)) + 1);
    for (size_t i = 1; i < cells.size(); ++i) {
      const QPoint step = cells[i] - cells[i - 1];
      // One of the eight neighbours, always towards the end.
      EXPECT_TRUE(std::abs(step.x()) <= 1 && std::abs(step.y()) <= 1 && step != QPoint());
      EXPECT_TRUE(step.x() * dx >= 0 && step.y() * dy >= 0);
    }
    // Every cell lies on the segment: its centre within half a cell of it.
    const double len = std::hypot(dx, dy);
    for (const QPoint &c : cells) {
      const double off = std::abs(dy * (c.x() - from.x()) - dx * (c.y() - from.y())) / len;
      EXPECT_LE(off, 0.5 + 1e-9);
    }
  }
  EXPECT_EQ(LineCells({3, 3}, {3, 3}), std::vector<QPoint>{QPoint(3, 3)});
}

TEST(MapShapes, SpansAreNormalisedAndClippedToTheMap) {
  struct Case {
    QPoint a, b;
    QRect expected;
  } cases[] = {
      {{1, 1}, {3, 2}, QRect(1, 1, 3, 2)},
      {{3, 2}, {1, 1}, QRect(1, 1, 3, 2)},   // dragged towards the origin
      {{4, 0}, {2, 3}, QRect(2, 0, 3, 4)},   // the other diagonal
      {{8, 8}, {12, 12}, QRect(8, 8, 2, 2)}, // beyond the 10 x 10 map
      {{12, 12}, {14, 14}, QRect()},         // nothing of it on the map
  };
  for (const Case &c : cases) EXPECT_EQ(CellSpan(c.a, c.b, 10, 10), c.expected);
}

TEST(MapShapes, AnOutlineHoldsExactlyTheOuterSidesOfTheBorderCells) {
  using S = std::set<std::tuple<int, int, int>>;
  // Two columns, two rows from (1,1): rows count upwards, so row 2 has the top sides.
  EXPECT_EQ(AsSet(OutlineSides(QRect(1, 1, 2, 2))),
            (S{{1, 2, 0}, {2, 2, 0}, {1, 1, 2}, {2, 1, 2}, {2, 1, 1}, {2, 2, 1}, {1, 1, 3}, {1, 2, 3}}));
  EXPECT_EQ(AsSet(OutlineSides(QRect(4, 4, 1, 1))), (S{{4, 4, 0}, {4, 4, 1}, {4, 4, 2}, {4, 4, 3}}));
  const std::vector<TCellSide> big = OutlineSides(QRect(0, 0, 6, 4));
  EXPECT_EQ(big.size(), size_t(2 * (6 + 4)));
  EXPECT_EQ(AsSet(big).size(), big.size());  // each side once
  EXPECT_TRUE(OutlineSides(QRect()).empty());
}

using MapShapesOnMap = MapFixture;

TEST_F(MapShapesOnMap, AWallStandsBetweenCellsOnEitherCellsSide) {
  auto map = TMap::CreateNew("m", Maps.get(), 4, 4);
  map->CellRef(1, 1).Wall[1] = 3;  // right side of (1,1)
  map->CellRef(2, 2).Wall[3] = 1;  // left side of (2,2), facing (1,2)
  EXPECT_TRUE(WallBetween(*map, 1, 1, 1));
  EXPECT_TRUE(WallBetween(*map, 2, 1, 3));  // seen from the other cell
  EXPECT_TRUE(WallBetween(*map, 1, 2, 1));
  EXPECT_TRUE(WallBetween(*map, 2, 2, 3));
  EXPECT_FALSE(WallBetween(*map, 1, 1, 0));
  EXPECT_FALSE(WallBetween(*map, 1, 2, 2));
}

// A 6 x 4 map, floor 1 everywhere but for a stone strip (floor 2) in column 5:
//   row 3:  1 1 1 1 1 2
//   row 2:  1 1|1 1 1 2      a wall between (1,2) and (2,2), on (1,2)'s right side
//   row 1:  1 1|1 1 1 2      the same between (1,1) and (2,1), on (2,1)'s left side
//   row 0:  1 1 1 1 1 2
TEST_F(MapShapesOnMap, FloodRegionsStopAtWallsOnEitherSideAndAtOtherElements) {
  auto map = TMap::CreateNew("m", Maps.get(), 6, 4);
  for (int x = 0; x < 6; ++x)
    for (int y = 0; y < 4; ++y) map->CellRef(x, y).Floor = x == 5 ? 2 : 1;
  map->CellRef(1, 2).Wall[1] = 1;
  map->CellRef(2, 1).Wall[3] = 1;
  // Walled off on both rows 1 and 2, the halves still meet through rows 0 and 3.
  EXPECT_EQ(FloodRegion(*map, kiFloors, {0, 1}).size(), size_t(20));
  EXPECT_EQ(FloodRegion(*map, kiFloors, {5, 0}).size(), size_t(4));  // the strip only
  // Closing rows 0 and 3 too splits the floor into two rooms.
  map->CellRef(1, 0).Wall[1] = 1;
  map->CellRef(2, 3).Wall[3] = 1;
  using P = std::set<std::tuple<int, int>>;
  EXPECT_EQ(AsSet(FloodRegion(*map, kiFloors, {0, 2})), (P{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}));
  EXPECT_EQ(FloodRegion(*map, kiFloors, {3, 3}).size(), size_t(12));
  // A door (one side cleared) lets the fill through.
  map->CellRef(2, 1).Wall[3] = 0;
  EXPECT_EQ(FloodRegion(*map, kiFloors, {0, 2}).size(), size_t(20));
  // Another layer: no ceilings anywhere, so only the walls bound it, and the door is open.
  EXPECT_EQ(FloodRegion(*map, kiCeilings, {0, 0}).size(), size_t(24));
  EXPECT_EQ(FloodRegion(*map, kiFloors, {6, 0}).size(), size_t(0));      // off the map
  EXPECT_EQ(FloodRegion(*map, kiFloors, {0, 2}).front(), QPoint(0, 2));
}

TEST_F(MapShapesOnMap, ChangesKeepTheFirstBeforeAndOnlyCellsThatChanged) {
  auto map = TMap::CreateNew("m", Maps.get(), 4, 4);
  map->CellRef(0, 0).Floor = 2;
  map->CellRef(1, 0).Object = 1;
  map->CellRef(1, 0).Orientation = 1;
  TCellChanges changes(*map);
  changes.Put(0, 0, kiFloors, 3);
  changes.Put(0, 0, kiFloors, 4);            // twice: one change, from 2 to 4
  changes.Put(2, 0, kiFloors, 0);            // already 0: no change
  changes.Put(1, 0, kiObjects, 5, 3);        // an object takes the orientation
  changes.Put(3, 3, kiObjects, 0, 2);        // none: the orientation stays
  changes.PutWall(2, 2, 1, 7);
  changes.Put(9, 9, kiFloors, 1);            // off the map: ignored
  const auto changed = changes.Changed();
  ASSERT_EQ(changed.size(), size_t(3));
  EXPECT_EQ(std::make_tuple(changed[0].X, changed[0].Y, changed[0].Before.Floor, changed[0].After.Floor),
            std::make_tuple(0, 0, uint8_t(2), uint8_t(4)));
  EXPECT_EQ(std::make_tuple(changed[1].Before.Object, changed[1].Before.Orientation, changed[1].After.Object,
                            changed[1].After.Orientation),
            std::make_tuple(uint8_t(1), uint8_t(1), uint8_t(5), uint8_t(3)));
  EXPECT_EQ(changed[2].After.Wall[1], 7);
  EXPECT_EQ(map->Cell(3, 3).Orientation, 0);
  EXPECT_EQ(map->Cell(9, 9).Floor, 0);
}
