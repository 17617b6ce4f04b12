/*
 * Defines the shared palette and drawing switches and converts between the stored 0x00BBGGRR form
 * and Qt colours. ResetPaletteGlobals puts back the same values the initializers set at start-up.
 */
#include "mappalette.h"

#include <QGuiApplication>
#include <QPalette>

const std::array<uint32_t, FirstUserColor> FixedColors = {
    ButtonFaceValue, 0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0,        0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

std::array<uint32_t, PaletteSize> MapPalette = [] {
  std::array<uint32_t, PaletteSize> p{};
  // Only the 17 fixed entries are copied. The user entries keep the zero from p{}, which is black.
  for (int i = 0; i < FirstUserColor; ++i) p[size_t(i)] = FixedColors[size_t(i)];
  return p;
}();

const std::string PatternAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

uint8_t MapZoom = 3;
bool DirectDraw = false;
bool ImagePreview = true;

QColor ColorOfValue(uint32_t value) {
  // The marker is looked up in the application palette at every call, so it follows palette
  // changes. Any other value takes red from its low byte, so 0x0000FF gives red 255.
  if (value == ButtonFaceValue) return QGuiApplication::palette().color(QPalette::Button);
  return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

uint32_t ValueOfColor(const QColor &c) {
  return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

void ResetPaletteGlobals() {
  for (int i = 0; i < PaletteSize; ++i) MapPalette[size_t(i)] = i < FirstUserColor ? FixedColors[size_t(i)] : 0;
  MapZoom = 3;
  DirectDraw = false;
  ImagePreview = true;
}
