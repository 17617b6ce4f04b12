// The main window's layout and view values in the registry: read when the window
// is created, written when it is destroyed, so a run that ends abnormally keeps
// the previous layout. Values of panels that later code fills are carried in
// fields until then, so they come back unchanged.
#include <QAction>
#include <QSpinBox>
#include <QTabBar>

#include "mainwindow/tform1.h"
#include "platform/registrystore.h"
#include "world/mappalette.h"

static const QString kSection = QStringLiteral("zq7editor");

void TForm1::ReadLayout() {
  RegistryStore reg;
  // Each default is the window's current (design) value.
  const int w = reg.ReadInteger(kSection, "width", width());
  const int h = reg.ReadInteger(kSection, "height", height());
  const int t = reg.ReadInteger(kSection, "top", y());
  const int l = reg.ReadInteger(kSection, "left", x());
  resize(w, h);
  move(l, t);
  FPaleteWidth = reg.ReadInteger(kSection, "paleteWidth", FPaleteWidth);
  FPropertiesWidth = reg.ReadInteger(kSection, "propertiesWidth", FPropertiesWidth);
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
}
