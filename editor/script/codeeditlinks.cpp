#include "codeeditlinks.h"

#include "editor/world/dataset.h"
#include "editor/world/tlisteditem.h"

TCodeEditLinks TCodeEditLinks::Defaults() {
  TCodeEditLinks l;
  // Elements and maps are listed items: their events are their own list.
  l.EventsOf = [](TBasicItem *element) -> TParList * {
    auto *item = dynamic_cast<TListedItem *>(element);
    return item ? item->Events.get() : nullptr;
  };
  l.GlobalNames = []() -> TParList * { return ::GameNames.get(); };
  l.ProjectNames = []() -> TParList * { return ::ProjectNames.get(); };
  l.FunctionNames = [] { return QStringList(); };
  l.ShowHelpFor = [](const QString &) {};
  l.EditList = [](const QString &, TParList &, const std::string &) {};
  l.PositionSuffix = [] { return std::string(); };
  return l;
}
