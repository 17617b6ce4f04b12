/*
 * Turns a short name into a toolbar icon by finding the row of that name in a table of inline SVG
 * pictures and loading it through Qt's SVG image reader. Each result is cached per name for the
 * rest of the run. The first call for a name walks the table and builds the icon, and later calls
 * return the cached QIcon at once.
 */
#include "codeediticons.h"

#include <QHash>
#include <QPixmap>
#include <cstring>

namespace {
// One table row: a name compared byte for byte with the caller's, and the SVG markup of its
// picture.
struct IconSvg {
  const char *name;
  const char *svg;
};

// Should two rows share a name, both pictures would be added to the one icon as separate pixmaps.
const IconSvg kIcons[] = {
    {"help",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><circle cx="8" cy="8" r="6.5" fill="#2f6fb5" stroke="#1d4675"/><path d="M5.8 6.2 C5.8 3.6 10.4 3.6 10.4 6.2 C10.4 7.8 8 7.8 8 9.6" fill="none" stroke="#fff" stroke-width="1.6"/><circle cx="8" cy="12" r="1" fill="#fff"/></svg>)"},
    {"cutall",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><circle cx="4.5" cy="12" r="2.3" fill="none" stroke="#333" stroke-width="1.3"/><circle cx="11.5" cy="12" r="2.3" fill="none" stroke="#333" stroke-width="1.3"/><path d="M6 10.3 L11.8 1.5 M10 10.3 L4.2 1.5" stroke="#666" stroke-width="1.4"/></svg>)"},
    {"undo",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><path d="M4 6 H10 A3.5 3.5 0 0 1 10 13 H6" fill="none" stroke="#2a6e2a" stroke-width="1.8"/><path d="M1.5 6 L5.5 2.5 V9.5 Z" fill="#2a6e2a"/></svg>)"},
    {"redo",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><path d="M12 6 H6 A3.5 3.5 0 0 0 6 13 H10" fill="none" stroke="#2a6e2a" stroke-width="1.8"/><path d="M14.5 6 L10.5 2.5 V9.5 Z" fill="#2a6e2a"/></svg>)"},
    {"toname",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><text x="0.5" y="7" font-family="sans-serif" font-size="7" fill="#800000">'ab'</text><path d="M3 9 V11 H8" fill="none" stroke="#555"/><path d="M7 9 L9.5 11 L7 13 Z" fill="#555"/><text x="9" y="15.5" font-family="sans-serif" font-size="8" font-weight="bold" fill="#008080">@</text></svg>)"},
    {"names",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect x="1.5" y="1.5" width="13" height="13" fill="#fff" stroke="#4d5a66"/><path d="M1.5 5.5 H14.5 M1.5 9.5 H14.5 M6.5 1.5 V14.5" stroke="#8a98a6"/><text x="2" y="5" font-family="sans-serif" font-size="4.5" font-weight="bold" fill="#008080">@</text></svg>)"},
};
}  // namespace

QIcon CodeEditIcon(const char *name) {
  // Function-local static that lives for the whole process, so each name's markup is parsed at
  // most once.
  static QHash<QString, QIcon> cache;
  const QString key = QString::fromLatin1(name);
  auto it = cache.find(key);
  if (it != cache.end()) return *it;
  QIcon icon;
  for (const IconSvg &i : kIcons) {
    // Exact, case-sensitive match: "Help" finds no row.
    if (std::strcmp(i.name, name) != 0) continue;
    QPixmap loaded;
    // Loading needs Qt's SVG image format; when it fails the pixmap is skipped and the icon stays
    // null.
    if (loaded.loadFromData(QByteArray(i.svg), "SVG")) icon.addPixmap(loaded);
  }
  // An unknown name or a failed load caches a null QIcon as well, so the table is not searched
  // again for that name.
  cache.insert(key, icon);
  return icon;
}
