/*
 * Builds the repository's sample game with the editor's own data set and save code, in two steps
 * that share that global state. WriteSampleLibrary starts from a cleared data set, fills the
 * shared walls, floors, ceilings, objects, items, monsters, NPCs and game names, draws a picture
 * for each under data/images and saves the defs to data/def. WriteSampleProject loads that saved
 * library, so it must run after it, then empties the project's own lists, appends a few quest
 * elements, names, parameters and user colours, and saves defs and maps under quest.game. Patterns
 * are given as strings of PatternAlphabet characters, and pictures are drawn with QPainter and
 * saved as PNG, or as GIF for item icons.
 */
#include "samplegen.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <random>
#include <stdexcept>

#include "defs/startupglobals.h"
#include "defs/valuedefs.h"
#include "world/dataset.h"
#include "world/tmap.h"
#include "world/tplaced.h"
#include "gifwriter.h"
#include "platform/savefile.h"

namespace {

// mkpath also creates missing parents and succeeds when the folder already exists, so a rerun over
// an old game folder does not fail here.
void MakeDir(const QString &path) {
  if (!QDir().mkpath(path)) throw EFileError(FileErrorText(QStringLiteral("Cannot create folder"), path));
}

// The format is forced to PNG whatever the file name says; a failed save becomes EFileError, which
// main reports before exiting with 1.
void SavePng(const QImage &image, const QString &fileName) {
  if (!image.save(fileName, "PNG")) throw EFileError(FileErrorText(QStringLiteral("Cannot create file"), fileName));
}

// Pattern lines written as PatternAlphabet characters; missing lines and columns stay 0.
void SetPattern(TListedItem &e, const std::vector<std::string> &rows) {
  for (auto &line : e.Pattern)
    for (auto &v : line) v = 0;
  // Lines past PatternMax, and characters past PatternMax in a line, are dropped silently, while a
  // character that is not in PatternAlphabet or whose position is PaletteSize or more throws
  // std::invalid_argument.
  for (size_t r = 0; r < rows.size() && r < size_t(PatternMax); ++r)
    for (size_t c = 0; c < rows[r].size() && c < size_t(PatternMax); ++c) {
      const size_t v = PatternAlphabet.find(rows[r][c]);
      if (v == std::string::npos || v >= size_t(PaletteSize)) throw std::invalid_argument("bad pattern character");
      e.Pattern[r][c] = uint8_t(v);
    }
}

// Appends a fresh element to any library and returns it by reference; the cast relies on every
// library's items being TListedItem.
template <class L>
TListedItem &NewElement(L &list, const std::string &name) {
  TListedItem *e = static_cast<TListedItem *>(list.Add(list.NewItem()));
  e->Name = name;
  return *e;
}

// A square pattern from a generator function of (row, column).
template <class F>
std::vector<std::string> Square(F f) {
  // Always 11 by 11; f must return a position in PatternAlphabet, and SetPattern later rejects
  // values at or above PaletteSize.
  std::vector<std::string> rows(11, std::string(11, '0'));
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 11; ++c) rows[size_t(r)][size_t(c)] = PatternAlphabet[size_t(f(r, c))];
  return rows;
}

// ---- pictures ----

QImage Texture(int w, int h, QColor base, QColor line, int kind) {
  // Format_RGB32 has no alpha, so these pictures are fully opaque and the base colour covers every
  // pixel not drawn over.
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(base);
  QPainter p(&img);
  p.setPen(line);
  if (kind == 0) {  // bricks
    for (int y = 0; y < h; y += 8) {
      p.drawLine(0, y, w - 1, y);
      // Courses are 8 pixels high with joints 16 apart, shifted by 8 on odd courses: the course at
      // y = 8 starts its joints at x = 8, the one at y = 16 at x = 0.
      for (int x = (y / 8) % 2 ? 8 : 0; x < w; x += 16) p.drawLine(x, y, x, y + 7);
    }
  } else if (kind == 1) {  // planks
    for (int x = 0; x < w; x += 8) p.drawLine(x, 0, x, h - 1);
  } else if (kind == 2) {  // tiles
    // The loop runs to the longer side, so the 16 by 64 side pictures still get horizontal lines
    // at y = 0, 16, 32 and 48.
    for (int i = 0; i < std::max(w, h); i += 16) {
      p.drawLine(0, i, w - 1, i);
      p.drawLine(i, 0, i, h - 1);
    }
  } else {  // speckles
    // A fixed scatter with no randomness, w*h/12 points wrapped into the picture by the modulos:
    // 64 by 64 gives 341 points.
    for (int i = 0; i < w * h / 12; ++i) p.drawPoint((i * 37) % w, (i * 91 + i / 7) % h);
  }
  return img;
}

// A figure on a transparent background: monsters, NPCs and objects.
QImage Figure(int w, int h, QColor body, QColor eyes, int shape) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 2));
  p.setBrush(body);
  // The body spans 15% to 85% of the width and 20% to 95% of the height; for 48 by 64 that is x
  // 7.2..40.8 and y 12.8..60.8.
  const QRectF r(w * 0.15, h * 0.2, w * 0.7, h * 0.75);
  if (shape == 0) {
    p.drawEllipse(r);
  } else if (shape == 1) {
    p.drawRoundedRect(r, 6, 6);
  } else {
    // Shape 2 and above: a triangle from the top centre, at 10% of the height, down to the body's
    // bottom corners.
    QPainterPath path;
    path.moveTo(w / 2.0, h * 0.1);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.drawPath(path);
  }
  // A default-constructed QColor is invalid, which is how objects get a figure without eyes.
  if (eyes.isValid()) {
    p.setPen(Qt::NoPen);
    p.setBrush(eyes);
    p.drawEllipse(QPointF(w * 0.4, h * 0.45), w * 0.06, w * 0.06);
    p.drawEllipse(QPointF(w * 0.6, h * 0.45), w * 0.06, w * 0.06);
  }
  return img;
}

// Item icons: few colours, a transparent background (GIF).
QImage Icon(QColor colour, int shape) {
  // Drawn pixel by pixel with no antialiasing, so an icon holds at most two opaque colours plus
  // fully transparent pixels, well inside WriteGif's 255-colour limit.
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  const QRgb dark = qRgb(40, 30, 20);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int dx = x - 16, dy = y - 16;
      bool on = false, edge = false;
      switch (shape) {
        case 0:  // blade with a hilt
          // The blade is a 3-pixel-wide band on the anti-diagonal x = 31 - y, kept to 10 <= x <=
          // 27; the dark parts are a band on the main diagonal for 5 <= x <= 13 and a stub on the
          // blade's own line where x < 8 and y > 23.
          on = std::abs(x - (31 - y)) <= 1 && x > 9 && x < 28;
          edge = std::abs(x - y) <= 1 && x > 4 && x < 14 ? true : (x < 8 && y > 23 && std::abs(x - (31 - y)) <= 1);
          break;
        case 1:  // round (shield, coins, amulet)
          // A disc of radius 11 around (16,16) whose outer ring, where the squared distance is 90
          // or more, is dark.
          on = dx * dx + dy * dy <= 121;
          edge = on && dx * dx + dy * dy >= 90;
          break;
        case 2:  // key
          // A ring of radius 6 centred at (10,16), a shaft on rows 15..17 from x 14 to 28 and one
          // tooth at x 24..26 down to row 21; the centre disc of squared radius 4 is the dark
          // part.
          on = (dx + 6) * (dx + 6) + dy * dy <= 36 || (y >= 15 && y <= 17 && x >= 14 && x <= 28) || (x >= 24 && x <= 26 && y >= 17 && y <= 21);
          edge = (dx + 6) * (dx + 6) + dy * dy <= 4;
          if (edge) on = false;
          break;
        case 3:  // flask
          // A bowl of radius 8 around (16,20) under a neck at x 13..18, rows 4..13; the top two
          // rows of the neck, 4 and 5, are dark.
          on = dx * dx + (y - 20) * (y - 20) <= 64 || (x >= 13 && x <= 18 && y >= 4 && y <= 13);
          edge = on && y <= 5;
          break;
        default:  // scroll
          on = x >= 7 && x <= 24 && y >= 6 && y <= 25;
          // A sheet at x 7..24, rows 6..25, dark in bands at top and bottom and on every fourth
          // row between x 10 and 21 as lines of writing.
          edge = on && (y <= 8 || y >= 23 || (y % 4 == 0 && x > 9 && x < 22));
          break;
      }
      // Dark wins where a pixel counts as both edge and body; any other pixel keeps the
      // transparent fill.
      if (edge) img.setPixel(x, y, dark);
      else if (on) img.setPixel(x, y, colour.rgb());
    }
  return img;
}

// ---- library content ----

void FillSampleLibrary(const QString &dataDir) {
  const QString img = dataDir + "images/";
  // The picture folders are made first because each SavePng and WriteGif below writes straight
  // into them.
  for (const char *sub : {"walls", "textures", "objects", "items", "monsters"}) MakeDir(img + sub);

  // Walls: line 0 is what maps show; lines 1..3 are the game's own view. Each
  // picture folder below images/walls holds a front and a side picture.
  struct TWallSpec {
    const char *name, *group, *dir, *door;
    std::vector<std::string> rows;
  };
  const std::vector<TWallSpec> walls = {
      {"Stone wall", "stone", "stone", "none", {"88888888888", "89898989898", "98989898989", "88888888888"}},
      {"Brick wall", "stone", "brick", "none", {"22222222222", "2H2H2H2H2H2", "H2H2H2H2H2H", "22222222222"}},
      {"Mossy wall", "stone", "moss", "none", {"83838383838", "88888888888", "33333333333", "88888888888"}},
      {"Wooden wall", "wood", "planks", "none", {"44444444444", "4I4I4I4I4I4", "44444444444", "I4I4I4I4I4I"}},
      {"Wooden door", "wood", "door", "closed", {"44CCCCCCC44", "4CCCCCCCCC4", "4CCCCCCCCC4", "44444444444"}},
      {"Iron gate", "metal", "gate", "locked", {"18181818181", "81818181818", "18181818181", "88888888888"}},
      {"Secret door", "stone", "stone", "secret", {"88888J88888", "89898989898", "98989898989", "88888888888"}},
      {"Window", "stone", "window", "none", {"88FFFFFFF88", "8F9F9F9F9F8", "8FFFFFFFFF8", "88888888888"}},
      {"Crystal wall", "magic", "crystal", "none", {"KFKFKFKFKFK", "FKFKFKFKFKF", "KFKFKFKFKFK", "FKFKFKFKFKF"}},
  };
  // The door parameter is written only when the table's door is not "none", so plain walls carry
  // no door entry.
  for (const auto &w : walls) {
    TListedItem &e = NewElement(*Walls, w.name);
    SetPattern(e, w.rows);
    e.Params->SetValue("group", w.group);
    e.Params->SetValue("imageDir", w.dir);
    if (std::string(w.door) != "none") e.Params->SetValue("door", w.door);
  }
  // Extra parameters and events go onto walls already added by the loop, looked up by the names in
  // the table.
  Walls->Item(Walls->IndexOfName("Iron gate"))->Params->SetValue("key", "Iron key");
  Walls->Item(Walls->IndexOfName("Window"))->Params->SetValue("transparent", "T");
  Walls->Item(Walls->IndexOfName("Wooden door"))->Events->SetValue("onOpen", "game.sound(\"door.wav\");");
  Walls->Item(Walls->IndexOfName("Mossy wall"))->Events->SetValue("onTouch", "game.say(\"The moss is damp.\");");
  // One look per picture folder: Stone wall and Secret door share "stone", so eight looks cover
  // nine walls.
  const std::vector<std::tuple<const char *, QColor, QColor, int>> wallLooks = {
      {"stone", QColor(128, 128, 128), QColor(90, 90, 90), 0},   {"brick", QColor(150, 60, 40), QColor(200, 190, 170), 0},
      {"moss", QColor(90, 110, 80), QColor(60, 80, 50), 3},      {"planks", QColor(140, 100, 50), QColor(90, 60, 30), 1},
      {"door", QColor(120, 80, 40), QColor(200, 170, 60), 1},    {"gate", QColor(60, 60, 70), QColor(20, 20, 20), 2},
      {"window", QColor(170, 200, 230), QColor(80, 80, 80), 2},  {"crystal", QColor(160, 120, 220), QColor(230, 220, 255), 2},
  };
  for (const auto &[dir, base, line, kind] : wallLooks) {
    MakeDir(img + "walls/" + dir);
    SavePng(Texture(64, 64, base, line, kind), img + "walls/" + dir + "/front.png");
    // The side picture is 16 by 64, its base colour made darker by QColor::darker(130), which
    // divides the brightness by 1.3.
    SavePng(Texture(16, 64, base.darker(130), line, kind), img + "walls/" + dir + "/side.png");
  }

  struct TSquareSpec {
    const char *name, *group, *image, *terrain;
    std::vector<std::string> rows;
  };
  // Pattern helpers over Square: checker puts a where row plus column is odd, so the top left
  // corner gets b; border puts edge on rows and columns 0 and 10; stripes puts a on rows 0, 3, 6
  // and 9; dots puts a on the nine cells whose row and column are both 1, 5 or 9.
  auto checker = [](int a, int b) { return Square([=](int r, int c) { return (r + c) % 2 ? a : b; }); };
  auto border = [](int in, int edge) {
    return Square([=](int r, int c) { return r == 0 || c == 0 || r == 10 || c == 10 ? edge : in; });
  };
  auto stripes = [](int a, int b) { return Square([=](int r, int) { return r % 3 == 0 ? a : b; }); };
  auto dots = [](int a, int b) { return Square([=](int r, int c) { return r % 4 == 1 && c % 4 == 1 ? a : b; }); };
  const std::vector<TSquareSpec> floors = {
      {"Flagstones", "dungeon", "flagstones.png", "stone", border(9, 8)},
      {"Cobbles", "dungeon", "cobbles.png", "stone", checker(8, 9)},
      {"Grass", "outdoor", "grass.png", "grass", dots(3, 11)},
      {"Sand", "outdoor", "sand.png", "stone", dots(4, 12)},
      {"Water", "outdoor", "water.png", "water", stripes(15, 13)},
      {"Wooden floor", "house", "floorboards.png", "wood", stripes(1, 4)},
      {"Marble", "dungeon", "marble.png", "stone", checker(16, 9)},
      {"Carpet", "house", "carpet.png", "wood", border(2, 12)},
      {"Mosaic", "temple", "mosaic.png", "stone", checker(17, 18)},
  };
  // k runs on through floors, ceilings and objects, so their hues keep stepping: floors k = 0..8
  // give hues 0..320 in steps of 40, and ceilings start at k = 9, hue 360 % 360 = 0.
  int k = 0;
  for (const auto &f : floors) {
    TListedItem &e = NewElement(*Floors, f.name);
    SetPattern(e, f.rows);
    e.Params->SetValue("group", f.group);
    e.Params->SetValue("image", f.image);
    e.Params->SetValue("terrain", f.terrain);
    SavePng(Texture(64, 64, QColor::fromHsv((k * 40) % 360, 90, 160), Qt::black, k % 4), img + "textures/" + f.image);
    ++k;
  }
  Floors->Item(Floors->IndexOfName("Water"))->Params->SetValue("walkable", "F");
  // Ceilings reuse TSquareSpec; the field named terrain holds the value written as "height" below.
  const std::vector<TSquareSpec> ceilings = {
      {"Rock ceiling", "dungeon", "rock.png", "low", dots(1, 8)},
      {"Beams", "house", "beams.png", "normal", stripes(1, 4)},
      {"Vault", "dungeon", "vault.png", "high", border(9, 1)},
      {"Plaster", "house", "plaster.png", "normal", dots(9, 16)},
      {"Sky", "outdoor", "sky.png", "open sky", dots(16, 15)},
      {"Stalactites", "dungeon", "stalactites.png", "low", checker(8, 1)},
      {"Roots", "outdoor", "roots.png", "low", stripes(3, 4)},
      {"Starry vault", "temple", "stars.png", "high", dots(12, 5)},
      {"Glowing moss", "temple", "glow.png", "normal", checker(19, 3)},
  };
  for (const auto &c : ceilings) {
    TListedItem &e = NewElement(*Ceilings, c.name);
    SetPattern(e, c.rows);
    e.Params->SetValue("group", c.group);
    e.Params->SetValue("image", c.image);
    e.Params->SetValue("height", c.terrain);
    SavePng(Texture(64, 64, QColor::fromHsv((k * 40) % 360, 60, 120), Qt::black, k % 4), img + "textures/" + c.image);
    ++k;
  }
  Ceilings->Item(Ceilings->IndexOfName("Stalactites"))->Params->SetValue("dripping", "T");
  // Object silhouettes around cell (5,5), 0 outside: kind 0 a disc of squared radius 12, kind 1
  // the 7 by 7 block of rows and columns 2..8, kind 2 a diamond of distance 4, any other kind the
  // full centre row and column.
  auto shape = [](int colour, int kind) {
    return Square([=](int r, int c) {
      const int dr = r - 5, dc = c - 5;
      switch (kind) {
        case 0: return dr * dr + dc * dc <= 12 ? colour : 0;                     // round
        case 1: return r >= 2 && r <= 8 && c >= 2 && c <= 8 ? colour : 0;        // block
        case 2: return std::abs(dr) + std::abs(dc) <= 4 ? colour : 0;            // diamond
        default: return (r == 5 || c == 5) && std::abs(dr) + std::abs(dc) <= 5 ? colour : 0;  // cross
      }
    });
  };
  const std::vector<TSquareSpec> objects = {
      {"Barrel", "furniture", "barrel.png", "", shape(4, 0)},
      {"Chest", "furniture", "chest.png", "", shape(2, 1)},
      {"Table", "furniture", "table.png", "", shape(4, 1)},
      {"Altar", "temple", "altar.png", "", shape(16, 1)},
      {"Fountain", "temple", "fountain.png", "", shape(15, 0)},
      {"Pillar", "dungeon", "pillar.png", "", shape(8, 0)},
      {"Lever", "mechanism", "lever.png", "", shape(10, 3)},
      {"Pressure plate", "mechanism", "plate.png", "", shape(9, 2)},
      {"Brazier", "dungeon", "brazier.png", "", shape(20, 2)},
  };
  for (const auto &o : objects) {
    TListedItem &e = NewElement(*Objects, o.name);
    SetPattern(e, o.rows);
    e.Params->SetValue("group", o.group);
    e.Params->SetValue("image", o.image);
    // Objects get no eyes and shape k % 3 with k continuing from 18, so the Barrel is an ellipse
    // with hue 900 % 360 = 180.
    SavePng(Figure(48, 64, QColor::fromHsv((k * 50) % 360, 160, 170), QColor(), k % 3), img + "objects/" + o.image);
    ++k;
  }
  for (const char *box : {"Chest", "Barrel"}) {
    TListedItem *e = Objects->Item(Objects->IndexOfName(box));
    e->Params->SetValue("container", "T");
    e->Params->SetValue("capacity", "8");
  }
  Objects->Item(Objects->IndexOfName("Pressure plate"))->Params->SetValue("blocking", "F");
  Objects->Item(Objects->IndexOfName("Lever"))->Events->SetValue("onUse", "map.wall(3, 6, 0).open();");

  struct TItemSpec {
    const char *name, *kind, *icon;
    int price, shape;  // icon shape: 0 blade, 1 round, 2 key, 3 flask, 4 scroll
  };
  const std::vector<TItemSpec> items = {
      {"Short sword", "weapon", "sword.png", 30, 0},   {"Long sword", "weapon", "longsword.png", 80, 0},
      {"Round shield", "shield", "shield.png", 25, 1}, {"Iron key", "key", "key.png", 1, 2},
      {"Gold key", "key", "goldkey.png", 5, 2},        {"Healing potion", "potion", "potion.png", 15, 3},
      {"Gold coins", "treasure", "coins.png", 10, 1},  {"Torch", "misc", "torch.png", 2, 0},
      {"Scroll of light", "scroll", "scroll.png", 40, 4},
  };
  // k restarts at 0 for icons in 45-degree hue steps, so the ninth item, k = 8, comes back to hue
  // 0.
  k = 0;
  for (const auto &i : items) {
    TListedItem &e = NewElement(*ItemDefs, i.name);
    e.Params->SetValue("kind", i.kind);
    e.Params->SetValue("icon", i.icon);
    e.Params->SetValue("price", std::to_string(i.price));
    e.Events->SetValue("onUse", std::string("player.say(\"") + i.name + "\");");
    // The editor shows an item by the GIF of its icon's name.
    QString base = QString::fromLatin1(i.icon);
    // The icon parameter names a .png but the file written is a GIF of the same base name:
    // "sword.png" loses its last four characters and becomes images/items/sword.gif.
    base.chop(4);
    WriteGif(Icon(QColor::fromHsv((k * 45) % 360, 200, 220), i.shape), img + "items/" + base + ".gif");
    ++k;
  }
  ItemDefs->Item(ItemDefs->IndexOfName("Short sword"))->Params->SetValue("damage", "4");
  ItemDefs->Item(ItemDefs->IndexOfName("Long sword"))->Params->SetValue("damage", "8");
  ItemDefs->Item(ItemDefs->IndexOfName("Long sword"))->Params->SetValue("twoHanded", "T");
  ItemDefs->Item(ItemDefs->IndexOfName("Gold coins"))->Params->SetValue("stackable", "T");

  // Monsters: "parent" builds the tree the element browser shows; the root has none.
  struct TMonsterSpec {
    const char *name, *parent, *image;
    int hitPoints;
  };
  // Each parent named in this table appears earlier in it, and the root Creature has an empty
  // parent.
  const std::vector<TMonsterSpec> monsters = {
      {"Creature", "", "creature.png", 10},     {"Animal", "Creature", "animal.png", 8},
      {"Giant rat", "Animal", "rat.png", 5},            {"Wolf", "Animal", "wolf.png", 14},
      {"Human", "Creature", "human.png", 12},           {"Goblin", "Creature", "goblin.png", 12},
      {"Goblin archer", "Goblin", "goblin_archer.png", 10}, {"Goblin chief", "Goblin", "goblin_chief.png", 30},
      {"Undead", "Creature", "undead.png", 15},         {"Skeleton", "Undead", "skeleton.png", 18},
      {"Ghost", "Undead", "ghost.png", 22},
  };
  k = 0;
  for (const auto &m : monsters) {
    TListedItem &e = NewElement(*MonsterDefs, m.name);
    e.Params->SetValue("parent", m.parent);
    e.Params->SetValue("image", m.image);
    e.Params->SetValue("hitPoints", std::to_string(m.hitPoints));
    e.Events->SetValue("onDie", "map.drop(self.x, self.y, \"Gold coins\");");
    // Monster pictures have red eyes and cycle the three body shapes with k.
    SavePng(Figure(64, 96, QColor::fromHsv((k * 37) % 360, 180, 190), Qt::red, k % 3), img + "monsters/" + m.image);
    ++k;
  }
  MonsterDefs->Item(MonsterDefs->IndexOfName("Goblin chief"))->Params->SetValue("loot", "Gold key");
  MonsterDefs->Item(MonsterDefs->IndexOfName("Giant rat"))->Params->SetValue("lair", "Cobbles");
  MonsterDefs->Item(MonsterDefs->IndexOfName("Human"))->Params->SetValue("aggressive", "F");

  struct TNPCSpec {
    const char *name, *parent, *image, *greeting;
  };
  const std::vector<TNPCSpec> npcs = {
      {"Villager", "", "villager.png", "Good day, traveller."},
      {"Merchant", "Villager", "merchant.png", "Care to buy something?"},
      {"Guard", "Villager", "guard.png", "Move along."},
      {"Hermit", "", "hermit.png", "Few find their way here."},
  };
  for (const auto &n : npcs) {
    // The cast relies on NPC libraries holding TNPCDef, whose KeyWords list is filled below.
    auto &e = static_cast<TNPCDef &>(NewElement(*NPCDefs, n.name));
    e.Params->SetValue("parent", n.parent);
    e.Params->SetValue("image", n.image);
    e.Params->SetValue("greeting", n.greeting);
    e.Events->SetValue("onTalk", std::string("npc.say(self.greeting);"));
    e.KeyWords->SetValue("name", std::string("npc.say(\"They call me the ") + n.name + ".\");");
    e.KeyWords->SetValue("job", "npc.say(\"I keep to my trade.\");");
    // NPC pictures go into the monsters folder, always as rounded figures with blue eyes, with k
    // continuing from 11 after the monsters.
    SavePng(Figure(64, 96, QColor::fromHsv((k * 37) % 360, 120, 220), Qt::blue, 1), img + "monsters/" + n.image);
    ++k;
  }
  NPCDefs->Item(NPCDefs->IndexOfName("Merchant"))->Params->SetValue("merchant", "T");
  NPCDefs->Item(NPCDefs->IndexOfName("Merchant"))->Params->SetValue("sells", "Healing potion");

  GameNames = std::make_unique<TParList>("names");
  GameNames->SetValue("hero", "Arn");
  GameNames->SetValue("town", "Tarnvale");
  GameNames->SetValue("enemy", "the Ashen King");
  GameNames->SetValue("msgWelcome", "Welcome to Tarnvale!");
  GameNames->SetValue("msgLocked", "The door is locked.");
  GameNames->SetValue("msgDark", "It is too dark to see.");
}

// Sets DataDir and the value definitions from defFile on a cleared data set; ProjectDir is left
// for each caller to set.
void BeginDataSet(const QString &gameDir, const QString &defFile) {
  ResetDataSet();
  ResetStartupGlobals();
  DataDir = QDir(gameDir).absolutePath() + "/data/";
  ValList = std::make_unique<TValList>(defFile);
}

}  // namespace

void WriteSampleLibrary(const QString &gameDir, const QString &defFile) {
  BeginDataSet(gameDir, defFile);
  // Written as the editor's library-only start writes it: the elements being
  // edited are not the shared ones.
  LoadingShared = false;
  ProjectDir = DataDir;
  NewLibraries();
  MakeDir(DataDir + "def");
  FillSampleLibrary(DataDir);
  // After saving, the data set is cleared so WriteSampleProject sees the library only as written
  // to data/def.
  SaveDefs(DataDir + "def/");
  ResetDataSet();
}

void WriteSampleProject(const QString &gameDir, const QString &defFile) {
  BeginDataSet(gameDir, defFile);
  ProjectDir = QDir(gameDir).absolutePath() + "/quest.game/";
  for (const char *sub : {"def", "maps", "images/walls", "images/textures", "images/items", "images/monsters"})
    MakeDir(ProjectDir + sub);
  // Reads the library WriteSampleLibrary saved, so that function must already have run for this
  // game folder.
  LoadGameLibrary(DataDir + "def/", defFile);
  // A new project, whatever an earlier run left in its folder: no elements of
  // its own yet, no names, parameters, user colours, maps or NPCs.
  LoadingShared = false;
  ProjectNames = std::make_unique<TParList>("names");
  GameParams = std::make_unique<TParList>("game params");
  // Fresh map and NPC lists; KindLists[6] holds a raw pointer, so it is set to the new map list
  // after Maps is replaced.
  Maps = std::make_shared<TMapList>();
  PlacedNPCs = std::make_shared<TNPCsList>();
  KindLists[6] = Maps.get();
  QDir maps(ProjectDir + "maps");
  // Both extension cases are removed so map files from an earlier run do not remain beside the
  // ones WriteSampleMaps writes.
  for (const QString &old : maps.entryList({"*.map", "*.MAP"}, QDir::Files)) maps.remove(old);

  // The project's own additions, appended after the shared elements.
  {
    TListedItem &e = NewElement(*Walls, "Tarn gate");
    SetPattern(e, {"1JJJJJJJJJ1", "1J1J1J1J1J1", "1J1J1J1J1J1", "11111111111"});
    e.Params->SetValue("group", "quest");
    e.Params->SetValue("imageDir", "tarn");
    e.Params->SetValue("door", "locked");
    e.Params->SetValue("key", "Gold key");
    e.Events->SetValue("onOpen", "if (!player.has(\"Gold key\")) { game.say(names.msgLocked); cancel(); }");
    MakeDir(ProjectDir + "images/walls/tarn");
    SavePng(Texture(64, 64, QColor(60, 40, 90), QColor(220, 200, 60), 2), ProjectDir + "images/walls/tarn/front.png");
    SavePng(Texture(16, 64, QColor(40, 30, 70), QColor(220, 200, 60), 2), ProjectDir + "images/walls/tarn/side.png");
  }
  {
    TListedItem &e = NewElement(*Floors, "Lava");
    // Traced: (0,0) gives 12 because 0 % 5 == 0, (0,1) gives 10 because the sum is odd, (0,2)
    // gives 21.
    SetPattern(e, Square([](int r, int c) { return (r * 3 + c) % 5 == 0 ? 12 : (r + c) % 2 ? 10 : 21; }));
    e.Params->SetValue("group", "quest");
    e.Params->SetValue("image", "lava.png");
    e.Params->SetValue("terrain", "lava");
    e.Params->SetValue("damage", "5");
    e.Events->SetValue("onEnter", "player.hurt(5);");
    SavePng(Texture(64, 64, QColor(220, 60, 10), QColor(255, 200, 0), 3), ProjectDir + "images/textures/lava.png");
  }
  {
    TListedItem &e = NewElement(*ItemDefs, "Amulet of Tarn");
    e.Params->SetValue("kind", "ring");
    e.Params->SetValue("icon", "amulet.png");
    e.Params->SetValue("price", "500");
    e.Params->SetValue("description", "A cold blue stone on a silver chain.");
    e.Events->SetValue("onPickUp", "game.win();");
    // Same naming as the library items: icon "amulet.png", file amulet.gif, drawn with the round
    // shape.
    WriteGif(Icon(QColor(90, 160, 250), 1), ProjectDir + "images/items/amulet.gif");
  }
  {
    TListedItem &e = NewElement(*MonsterDefs, "Tarn wraith");
    // Undead is a monster of the shared library loaded above, so the project's element joins that
    // tree.
    e.Params->SetValue("parent", "Undead");
    e.Params->SetValue("image", "wraith.png");
    e.Params->SetValue("hitPoints", "60");
    e.Params->SetValue("speed", "fast");
    SavePng(Figure(64, 96, QColor(200, 200, 255), Qt::red, 2), ProjectDir + "images/monsters/wraith.png");
  }
  {
    auto &e = static_cast<TNPCDef &>(NewElement(*NPCDefs, "Old hermit"));
    e.Params->SetValue("parent", "Hermit");
    e.Params->SetValue("image", "hermit.png");
    e.Params->SetValue("greeting", "The amulet lies beyond the tarn.");
    e.Events->SetValue("onTalk", "npc.say(self.greeting);");
    e.KeyWords->SetValue("tarn", "npc.say(\"Cold and deep. Mind the wraith.\");");
  }

  ProjectNames->SetValue("hero", "Arn of the Vale");
  ProjectNames->SetValue("questTitle", "The Amulet of Tarn");
  ProjectNames->SetValue("msgFound", "You found the amulet!");
  GameParams->SetValue("startMap", "Village");
  GameParams->SetValue("startX", "3");
  GameParams->SetValue("startY", "3");
  GameParams->SetValue("difficulty", "normal");
  GameParams->SetValue("title", "The Amulet of Tarn");
  // User colours 17..33: earthy and magical tones used by the patterns above.
  const uint32_t user[17] = {0x3C8CB4, 0x8C3CB4, 0x2850A0, 0x50C8F0, 0x1E1E5A, 0x0050FF, 0x78A050, 0xA0A0C8,
                             0x285028, 0x6E4628, 0xC8B48C, 0x5A0000, 0x5A5A5A, 0xFFC8C8, 0xC8FFC8, 0xC8C8FF, 0x000000};
  // Entries FirstUserColor to FirstUserColor + 16 take the seventeen values above in order.
  for (int i = 0; i < 17; ++i) MapPalette[size_t(FirstUserColor + i)] = user[i];

  SaveDefs(ProjectDir + "def/");
  // Maps come from WriteSampleMaps once the defs are saved, and the data set is then cleared as
  // the library step does.
  WriteSampleMaps(ProjectDir + "maps/");
  ResetDataSet();
}
