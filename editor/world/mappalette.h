#pragma once
#include <QColor>
#include <array>
#include <cstdint>
#include <string>

// The 34-entry map palette and the drawing switches shared by every element.
// Colours are kept as the data files write them: 0x00BBGGRR, with 0x8000000F
// standing for the button face of the current widget palette.

constexpr int PaletteSize = 34;
constexpr int FirstUserColor = 17;
constexpr uint32_t ButtonFaceValue = 0x8000000F;
// Written for transparent pattern cells in the cached renderings and used as their
// colour key.
constexpr uint32_t TransparentColor = 1234567;

extern const std::array<uint32_t, FirstUserColor> FixedColors;
extern std::array<uint32_t, PaletteSize> MapPalette;
// One character per pattern value; a pattern line stores value v as PatternAlphabet[v].
extern const std::string PatternAlphabet;

extern uint8_t MapZoom;     // cell edge = 13 x MapZoom pixels
extern bool DirectDraw;     // draw patterns pixel by pixel instead of from the caches
extern bool ImagePreview;   // load element pictures when their parameters change

// A 0x00BBGGRR value (or the button face marker) as a Qt colour.
QColor ColorOfValue(uint32_t value);
// 0x00BBGGRR of a Qt colour.
uint32_t ValueOfColor(const QColor &c);

// Back to the start-up state: fixed colours, black user colours, zoom 3, switches default.
void ResetPaletteGlobals();
