// The main window's layout and view values in the registry: read when the window
// is created, written when it is destroyed, so a run that ends abnormally keeps
// the previous layout. Values of panels that later code fills are carried in
// fields until then, so they come back unchanged.
#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QSpinBox>
#include <QTabBar>

#include "mainwindow/tform1.h"
#include "platform/registrystore.h"
#include "world/mappalette.h"

static const QString kSection = QStringLiteral("zq7editor");

void TForm1::ReadLayout() {
  RegistryStore reg;
  // Each default is the window's current (design) value.
  // A first start (no layout stored yet) on a screen the designed size leaves
  // mostly empty (both ways) takes about 80% of it, centred, with a properties panel wide
  // enough for the names the grid shows.
  if (!reg.ValueExists(kSection, "width") && !reg.ValueExists(kSection, "height")) {
    if (const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
      const QRect first = FirstStartGeometry(s->availableGeometry(), geometry());
      if (first != geometry()) {
        resize(first.size());
        move(first.topLeft());
        FPropertiesWidth = std::max(FPropertiesWidth, StartPropertiesWidth());
      }
    }
  }
  const int w = reg.ReadInteger(kSection, "width", width());
  const int h = reg.ReadInteger(kSection, "height", height());
  const int t = reg.ReadInteger(kSection, "top", y());
  const int l = reg.ReadInteger(kSection, "left", x());
  resize(w, h);
  move(l, t);
  FPaleteWidth = reg.ReadInteger(kSection, "paleteWidth", FPaleteWidth);
  FPropertiesWidth = reg.ReadInteger(kSection, "propertiesWidth", FPropertiesWidth);
  FNameColumnWidth = std::max(0, reg.ReadInteger(kSection, "nameColumnWidth", 0));
  FPropertiesHeight = reg.ReadInteger(kSection, "propertiesHeight", FPropertiesHeight);
  FCodeEditHeight = reg.ReadInteger(kSection, "codeEdit", FCodeEditHeight);
  // Selected at start-up, once the window is set up; the "Both" page then uses
  // the remembered visual height.
  FViewMode = reg.ReadInteger(kSection, "viewMode", 0);
  Paintfloors1->setChecked(reg.ReadBool(kSection, "floors", true));
  NoFloors = !Paintfloors1->isChecked();
  // The spin edit takes a value outside 1..6 as the nearest bound, and its change
  // handler sets MapZoom.
  SpinEdit1->setValue(reg.ReadInteger(kSection, "zoom", SpinEdit1->value()));
  MapZoom = uint8_t(SpinEdit1->value());
  // The spin edit says nothing when the stored zoom is its own value: the menu is ticked here.
  FZoomActions[size_t(MapZoom - 1)]->setChecked(true);
}

QRect TForm1::FirstStartGeometry(const QRect &available, const QRect &designed) {
  const QSize share(available.width() * 4 / 5, available.height() * 4 / 5);
  // A screen the design already fills in one direction keeps the design.
  if (share.width() <= designed.width() || share.height() <= designed.height()) return designed;
  const QSize size = share.boundedTo(available.size());
  return QRect(available.x() + (available.width() - size.width()) / 2,
               available.y() + (available.height() - size.height()) / 2, size.width(), size.height());
}

void TForm1::WriteLayout() {
  RegistryStore reg;
  reg.WriteInteger(kSection, "top", y());
  reg.WriteInteger(kSection, "left", x());
  reg.WriteInteger(kSection, "width", width());
  reg.WriteInteger(kSection, "height", height());
  reg.WriteInteger(kSection, "paleteWidth", FPaleteWidth);
  reg.WriteInteger(kSection, "propertiesWidth", FPropertiesWidth);
  reg.WriteInteger(kSection, "propertiesHeight", FPropertiesHeight);
  reg.WriteInteger(kSection, "codeEdit", FCodeEditHeight);
  reg.WriteInteger(kSection, "viewMode", FViewModeApplied ? TabSet1->currentIndex() : FViewMode);
  reg.WriteBool(kSection, "floors", Paintfloors1->isChecked());
  reg.WriteInteger(kSection, "zoom", MapZoom);
  if (FNameColumnWidth > 0) reg.WriteInteger(kSection, "nameColumnWidth", FNameColumnWidth);
}
