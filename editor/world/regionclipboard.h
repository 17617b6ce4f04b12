#pragma once
#include <QString>
#include <stdexcept>
#include <string>
#include <string_view>

#include "mapregion.h"

class QMimeData;

// A map region on the clipboard: our own MIME type holding the versioned
// binary form below, and a plain text listing for people (any other program
// gets that one).
//
// Binary form, version 1, numbers little-endian:
//   "TVMR", version (16 bits), width, height (16 bits each, 1..256),
//   source map name (string),
//   four name tables (walls, floors, ceilings, objects): count (16 bits,
//     at most 255), then that many element names,
//   width x height cells of 8 bytes, column by column: walls of sides 0..3,
//     floor, ceiling, object (local numbers, 0 for none), orientation,
//   items: count (32 bits), each x, y (16 bits), parameters, events,
//   monsters: count, each area (left, top, right, bottom: signed 16 bits),
//     parameters, events,
//   NPCs: count, each name, area, parameters, events, key words,
//   events, then map parameters: count, each base name, x, y (16 bits),
//     side (signed byte: -1 the cell, 0..3 a side), value,
// where a string is a 32-bit length and its bytes, and a list of parameters
// or events a 32-bit count and that many name, value pairs.
//
// The reader takes bytes from anywhere: everything is checked against what
// remains before anything is made for it, and the first fault ends reading
// with ERegionFormat saying what is wrong.

extern const char *const RegionMimeType;  // "application/x-tarnvale-map-region"
constexpr uint16_t RegionFormatVersion = 1;
// Larger clipboard data is refused unread.
constexpr size_t RegionMaxBytes = size_t(64) << 20;

class ERegionFormat : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

std::string RegionToBytes(const TMapRegion &region);
// Throws ERegionFormat for anything but a whole, sound region of this version.
TMapRegion RegionFromBytes(std::string_view bytes);

// The listing for people: size, source, element names, a picture of the cells
// and the placed things and entries with their places.
QString RegionToText(const TMapRegion &region);

// A new mime data object holding both forms; the caller hands it to the clipboard.
QMimeData *RegionMimeData(const TMapRegion &region);
// Whether the data offers a region at all (for enabling Paste).
bool HasRegion(const QMimeData *data);
// The region of the data; ERegionFormat when there is none or it is damaged.
TMapRegion RegionFromMimeData(const QMimeData *data);
