// The map view's scroll bars are put together from kept pictures: they must
// look exactly as the style draws them, at every place, state and size, and
// scrolling must not draw new pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStyleFactory>
#include <memory>

#include "mainwindow/tscrollbarstyle.h"

namespace {
class ScrollBarStyle : public ::testing::Test {
protected:
  void SetUp() override {
    Fusion.reset(QStyleFactory::create("Fusion"));
    ASSERT_TRUE(Fusion);
    Kept = new TScrollBarStyle(QStyleFactory::create("Fusion"));
    KeptOwner.reset(Kept);
  }
  // Two bars alike but for their style.
  void Make(Qt::Orientation orientation, QSize size, int maximum, int page) {
    for (auto *bar : {&Plain, &Cached}) {
      bar->reset(new QScrollBar(orientation));
      (*bar)->setRange(0, maximum);
      (*bar)->setPageStep(page);
      (*bar)->resize(size);
      (*bar)->setAttribute(Qt::WA_DontShowOnScreen);
      (*bar)->show();
    }
    Plain->setStyle(Fusion.get());
    Cached->setStyle(Kept);
  }
  void ExpectSame(const char *what) {
    const QImage plain = Plain->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage cached = Cached->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(plain, cached) << what << " at " << Plain->value();
  }
  std::unique_ptr<QStyle> Fusion;
  TScrollBarStyle *Kept = nullptr;
  std::unique_ptr<QStyle> KeptOwner;
  std::unique_ptr<QScrollBar> Plain, Cached;
};

struct TBar {
  const char *Name;
  Qt::Orientation Orientation;
  QSize Size;
  int Maximum, Page;
};

TEST_F(ScrollBarStyle, BarsLookAsTheStyleDrawsThemAtEveryPlace) {
  const TBar bars[] = {{"tall, long map", Qt::Vertical, {16, 873}, 3328 - 873, 873},
                       {"tall, short slider", Qt::Vertical, {16, 873}, 20000, 873},
                       {"wide", Qt::Horizontal, {568, 16}, 3328 - 568, 568},
                       {"nothing to scroll", Qt::Vertical, {16, 300}, 0, 300}};
  for (const TBar &b : bars) {
    SCOPED_TRACE(b.Name);
    Make(b.Orientation, b.Size, b.Maximum, b.Page);
    for (int value : {0, 1, b.Maximum / 3, b.Maximum / 2, b.Maximum - 1, b.Maximum}) {
      Plain->setValue(value);
      Cached->setValue(value);
      ExpectSame("enabled");
    }
    for (auto *bar : {Plain.get(), Cached.get()}) bar->setEnabled(false);
    ExpectSame("disabled");
  }
}

TEST_F(ScrollBarStyle, ScrollingDrawsNoNewPictures) {
  Make(Qt::Vertical, {16, 873}, 3328 - 873, 873);
  Cached->setValue(100);
  Cached->grab();
  const int made = Kept->PicturesMade();
  for (int value : {200, 1300, 900, 2000}) {
    Cached->setValue(value);
    Cached->grab();
  }
  EXPECT_EQ(Kept->PicturesMade(), made);
  // Another size is another picture.
  Cached->resize(16, 600);
  Cached->grab();
  EXPECT_GT(Kept->PicturesMade(), made);
}
}  // namespace
