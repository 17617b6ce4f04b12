/*
 * Checks how pictures are found, loaded and kept as element parameters change. LoadPicture and
 * LoadPictureSearch take the current picture and return the one to keep: the old one when the file
 * is missing, none when the file cannot be read. The search looks in the project folder before the
 * data folder. Item icons, IMAGE parameters and a wall's folder parameter all load through these,
 * and the global ImagePreview decides which of them load at all.
 */
#include <QImage>

#include "world/elementkinds.h"
#include "worldfixture.h"

namespace {

class PictureTest : public WorldTest {
protected:
  // Both folders sit under the fixture's path and end in "/", so the relative names below are
  // joined straight onto them.
  void SetUp() override {
    WorldTest::SetUp();
    ProjectDir = Path("quest.game/");
    DataDir = Path("data/");
  }
  // A w by w red square, with its folders made first; since every file gets its own width, the
  // loaded width tells which file was read.
  void Picture(const QString &rel, int w) {
    QDir().mkpath(QFileInfo(rel).absolutePath());
    QImage img(w, w, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(rel));
  }
};

TEST_F(PictureTest, SearchTakesTheFirstPathUnderTheProjectThenTheDataFolder) {
  Picture(Path("data/images/a.png"), 5);
  Picture(Path("quest.game/images/b.png"), 7);
  // Only the part before "|" (and before ",") counts; "/" is a folder separator.
  auto pic = LoadPictureSearch(nullptr, "images/a.png|images/b.png");
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->width(), 5);
  // The part after "," is dropped, so this loads the project's b.png, which is 7 wide.
  pic = LoadPictureSearch(std::move(pic), "images/b.png,3");
  EXPECT_EQ(pic->width(), 7);
  // The project's copy wins over the data folder's.
  Picture(Path("quest.game/images/a.png"), 9);
  // A backslash works as a separator too; the width of 9 shows the project's a.png was taken over
  // the data folder's 5-wide one.
  pic = LoadPictureSearch(std::move(pic), "images\\a.png");
  EXPECT_EQ(pic->width(), 9);
}

TEST_F(PictureTest, MissingFileKeepsThePictureAndAnUnreadableOneGivesNone) {
  Picture(Path("data/x.png"), 4);
  auto pic = LoadPicture(nullptr, Path("data/x.png"));
  ASSERT_TRUE(pic);
  // The old picture is passed in and comes back unchanged, still 4 wide.
  pic = LoadPicture(std::move(pic), Path("data/missing.png"));
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->width(), 4);
  WriteAllBytes(Path("data/broken.png"), "not a picture");
  // The unreadable file drops the old picture as well and leaves a null pointer.
  pic = LoadPicture(std::move(pic), Path("data/broken.png"));
  EXPECT_FALSE(pic);
  // A missing file with no picture yet gives an empty one.
  pic = LoadPicture(nullptr, Path("data/missing.png"));
  ASSERT_TRUE(pic);
  EXPECT_TRUE(pic->isNull());
}

TEST_F(PictureTest, ItemIconLoadsTheGifOfTheSameBaseName) {
  QDir().mkpath(Path("data/images/items"));
  QImage gif(3, 3, QImage::Format_RGB32);
  gif.fill(Qt::blue);
  // Qt cannot write GIF files; a BMP under the .gif name is read by content.
  ASSERT_TRUE(gif.save(Path("data/images/items/sword.gif"), "BMP"));
  TItemsDef items;
  auto *def = static_cast<TItemDef *>(items.Add(items.NewItem()));
  // ParamChanged returns true because "icon" loads a picture; "kind" loads none, so it returns
  // false.
  EXPECT_TRUE(def->ParamChanged("icon", "sword.png"));
  ASSERT_TRUE(def->Image);
  EXPECT_EQ(def->Image->width(), 3);
  EXPECT_FALSE(def->ParamChanged("kind", "weapon"));
  // Independent of ImagePreview.
  ImagePreview = false;
  def->Image.reset();
  // Only the last ending is swapped, so "sword.x.png" looks for sword.x.gif; a missing icon gives
  // an empty picture, not a null pointer.
  EXPECT_TRUE(def->ParamChanged("icon", "sword.x.png"));
  EXPECT_TRUE(def->Image && def->Image->isNull()) << "sword.x.gif does not exist";
}

TEST_F(PictureTest, ImageParameterLoadsThroughItsPictureFolder) {
  Defs("FloorDef\n image|IMAGE(images/floors)|\n group|[stone,wood]|\n");
  Picture(Path("data/images/floors/flag.png"), 6);
  TFloors floors;
  auto *f = static_cast<TListedItem *>(floors.Add(floors.NewItem()));
  EXPECT_TRUE(f->ParamChanged("image", "flag.png"));
  ASSERT_TRUE(f->Image);
  EXPECT_EQ(f->Image->width(), 6);
  EXPECT_EQ(f->Params->GetValue("image"), "flag.png");
  EXPECT_FALSE(f->ParamChanged("group", "stone"));

  // With previews off an IMAGE parameter loads nothing: ParamChanged returns false and ApplyParams
  // leaves Image empty as well.
  ImagePreview = false;
  f->Image.reset();
  EXPECT_FALSE(f->ParamChanged("image", "flag.png"));
  EXPECT_FALSE(f->Image);
  f->ApplyParams();
  EXPECT_FALSE(f->Image);
}

TEST_F(PictureTest, WallFrontPictureFollowsItsFolderParameter) {
  // imageFront's folder is "$imageDir", the value of the imageDir parameter, whose default is
  // images/walls.
  Defs("wallDef\n imageDir|DIRS(images)|images/walls\n imageFront|IMAGE($imageDir)|\n");
  Picture(Path("data/images/walls/front.png"), 8);
  Picture(Path("data/images/other/front.png"), 10);
  TWalls walls;
  auto *w = static_cast<TWall *>(walls.Add(walls.NewItem()));
  EXPECT_TRUE(w->ParamChanged("imageFront", "front.png"));
  ASSERT_TRUE(w->Image);
  EXPECT_EQ(w->Image->width(), 8);
  // Changing the folder reloads the front picture from images/other: the width goes from 8 to 10.
  EXPECT_TRUE(w->ParamChanged("imageDir", "images/other"));
  EXPECT_EQ(w->Params->GetValue("imageDir"), "images/other");
  EXPECT_EQ(w->Image->width(), 10);
  // The folder is stored even with previews off.
  ImagePreview = false;
  EXPECT_FALSE(w->ParamChanged("imageDir", "images/walls"));
  EXPECT_EQ(w->Params->GetValue("imageDir"), "images/walls");
}

}  // namespace
