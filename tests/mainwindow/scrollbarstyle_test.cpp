// The map view's scroll bars are put together from kept pictures: they must
// look exactly as the style draws them, at every place, state and size, and
// scrolling must not draw new pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QScrollBar>
#include <QStyleFactory>
#include <memory>

#include "mainwindow/tscrollbarstyle.h"

namespace {
// Fixture with two Fusion styles. One is bare and serves as the reference. The other is wrapped by
// TScrollBarStyle, whose picture count the tests read. SetUp runs before each test, and Make then
// gives each style one of two bars that are otherwise the same.
class ScrollBarStyle : public ::testing::Test {
protected:
  void SetUp() override {
    // The reference style is owned here. The assert stops the test at once when no Fusion style
    // can be made, since every comparison would then be meaningless.
    Fusion.reset(QStyleFactory::create("Fusion"));
    ASSERT_TRUE(Fusion);
    // A second Fusion instance, separate from the reference, is handed to TScrollBarStyle, so the
    // two styles share no state. Kept stays typed so the tests can call PicturesMade, and
    // KeptOwner frees it through QStyle.
    Kept = new TScrollBarStyle(QStyleFactory::create("Fusion"));
    KeptOwner.reset(Kept);
  }
  // Two bars alike but for their style.
  void Make(Qt::Orientation orientation, QSize size, int maximum, int page) {
    // Both bars get the same orientation, range, page step and size, so any pixel difference can
    // only come from the style. WA_DontShowOnScreen lets show() lay them out, so grab() renders
    // without a visible window.
    for (auto *bar : {&Plain, &Cached}) {
      bar->reset(new QScrollBar(orientation));
      (*bar)->setRange(0, maximum);
      (*bar)->setPageStep(page);
      (*bar)->resize(size);
      (*bar)->setAttribute(Qt::WA_DontShowOnScreen);
      (*bar)->show();
    }
    // The styles are set after the loop. reset has just destroyed any earlier pair, so both
    // pointers name the new bars.
    Plain->setStyle(Fusion.get());
    Cached->setStyle(Kept);
  }
  // Grabs both bars and converts them to RGB32, so a difference only in pixel format cannot make
  // two equal-looking images compare unequal. The message names the state and the value the bars
  // are at.
  void ExpectSame(const char *what) {
    const QImage plain = Plain->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage cached = Cached->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(plain, cached) << what << " at " << Plain->value();
  }
  // Reference style, owned here. Destroyed last, because members are destroyed in reverse order of
  // declaration.
  std::unique_ptr<QStyle> Fusion;
  // Borrowed view of the kept style, used for PicturesMade; KeptOwner deletes it.
  TScrollBarStyle *Kept = nullptr;
  std::unique_ptr<QStyle> KeptOwner;
  // Declared last, so both bars are destroyed before either style they draw with.
  std::unique_ptr<QScrollBar> Plain, Cached;
};

// One bar shape: Maximum is the top of the scroll range and Page the page step, in pixels along
// the bar's long side.
struct TBar {
  const char *Name;
  Qt::Orientation Orientation;
  QSize Size;
  int Maximum, Page;
};

TEST_F(ScrollBarStyle, BarsLookAsTheStyleDrawsThemAtEveryPlace) {
  // Maximum is the content length minus the page, as a scroll area sets it: a 3328-pixel map in an
  // 873-pixel view gives 0..2455. "short slider" uses a range of 20000, so the slider gets very
  // short. "nothing to scroll" has range 0, so its value list becomes 0, 0, 0, 0, -1, 0, and the
  // bar clamps -1 to 0.
  const TBar bars[] = {{"tall, long map", Qt::Vertical, {16, 873}, 3328 - 873, 873},
                       {"tall, short slider", Qt::Vertical, {16, 873}, 20000, 873},
                       {"wide", Qt::Horizontal, {568, 16}, 3328 - 568, 568},
                       {"nothing to scroll", Qt::Vertical, {16, 300}, 0, 300}};
  for (const TBar &b : bars) {
    SCOPED_TRACE(b.Name);
    Make(b.Orientation, b.Size, b.Maximum, b.Page);
    // Both ends, one step in from each end, and two middle places. For the 2455 range these are 0,
    // 1, 818, 1227, 2454 and 2455.
    for (int value : {0, 1, b.Maximum / 3, b.Maximum / 2, b.Maximum - 1, b.Maximum}) {
      Plain->setValue(value);
      Cached->setValue(value);
      ExpectSame("enabled");
    }
    // The disabled look is compared once per bar, at the last value set, Maximum.
    for (auto *bar : {Plain.get(), Cached.get()}) bar->setEnabled(false);
    ExpectSame("disabled");
  }
}

// A pointer over a part, or a part held down, changes how it looks: each
// state is its own picture, drawn as the style draws it.
TEST_F(ScrollBarStyle, HoveredAndPressedPartsLookAsTheStyleDrawsThem) {
  // Same bar as "tall, long map", so the range is 0..2455.
  Make(Qt::Vertical, {16, 873}, 3328 - 873, 873);
  struct TState {
    const char *Name;
    QStyle::State Flags;
    QStyle::SubControl Active;
  };
  // Each row pairs a state flag with the part it applies to. "plain" has no flags and no active
  // part.
  const TState states[] = {{"plain", {}, QStyle::SC_None},
                           {"over the slider", QStyle::State_MouseOver, QStyle::SC_ScrollBarSlider},
                           {"slider held", QStyle::State_Sunken, QStyle::SC_ScrollBarSlider},
                           {"over the lower arrow", QStyle::State_MouseOver, QStyle::SC_ScrollBarAddLine},
                           {"upper arrow held", QStyle::State_Sunken, QStyle::SC_ScrollBarSubLine}};
  // Five states at three values give fifteen comparisons. 2455 is the maximum, so there the slider
  // sits at the lower end.
  for (const TState &st : states)
    for (int value : {0, 1200, 2455}) {
      SCOPED_TRACE(st.Name);
      // The option is built by hand rather than taken from a bar. That way both styles get exactly
      // the same input, including hover and press flags that a bar would only reach through real
      // mouse events. initFrom takes rect, palette and direction from Plain.
      QStyleOptionSlider o;
      Plain->setValue(value);
      o.initFrom(Plain.get());
      o.orientation = Qt::Vertical;
      // Matches the range Make gave the bars: 3328 - 873 = 2455.
      o.minimum = 0, o.maximum = 2455, o.pageStep = 873, o.singleStep = 1;
      o.sliderPosition = o.sliderValue = value;
      o.subControls = QStyle::SC_All;
      // State_Enabled is added on top of what initFrom set, so the flags of a disabled-looking
      // widget cannot leak in.
      o.state |= st.Flags | QStyle::State_Enabled;
      o.activeSubControls = st.Active;
      // Both images have the bar's size and are filled with black first, so any pixel a style
      // leaves untouched is the same in both.
      QImage plain(16, 873, QImage::Format_RGB32), kept(16, 873, QImage::Format_RGB32);
      plain.fill(Qt::black);
      kept.fill(Qt::black);
      {
        // Each painter lives in its own block, so it has ended before the images are compared.
        QPainter p(&plain);
        Fusion->drawComplexControl(QStyle::CC_ScrollBar, &o, &p, Plain.get());
      }
      {
        QPainter p(&kept);
        // The kept style is given its own bar as the widget, just as the reference is given Plain.
        Kept->drawComplexControl(QStyle::CC_ScrollBar, &o, &p, Cached.get());
      }
      EXPECT_EQ(plain, kept) << "at " << value;
    }
}

TEST_F(ScrollBarStyle, ScrollingDrawsNoNewPictures) {
  Make(Qt::Vertical, {16, 873}, 3328 - 873, 873);
  // The first grab at a value draws whatever pictures this size needs. The count taken after it is
  // the baseline.
  Cached->setValue(100);
  Cached->grab();
  const int made = Kept->PicturesMade();
  // Values across the range, moving both down and up. None of them may add a picture.
  for (int value : {200, 1300, 900, 2000}) {
    Cached->setValue(value);
    Cached->grab();
  }
  // Equal counts show that moving the slider only reused kept pictures.
  EXPECT_EQ(Kept->PicturesMade(), made);
  // Another size is another picture.
  Cached->resize(16, 600);
  Cached->grab();
  // A height of 600 instead of 873 must add at least one picture, showing that the count does
  // react to size.
  EXPECT_GT(Kept->PicturesMade(), made);
}
}  // namespace
