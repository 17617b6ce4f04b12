#include "codeeditlinks.h"

#include "script/tform3.h"
#include "script/tfrmparamedit.h"
#include "windows/editorwindows.h"
#include "world/dataset.h"
#include "world/textform.h"
#include "world/tlisteditem.h"

TCodeEditLinks TCodeEditLinks::Defaults() {
  TCodeEditLinks l;
  // Library elements and maps are listed items: their events are their own list.
  l.EventsOf = [](TBasicItem *element) -> TParList * {
    auto *item = dynamic_cast<TListedItem *>(element);
    return item ? item->Events.get() : nullptr;
  };
  l.GlobalNames = []() -> TParList * { return ::GameNames.get(); };
  l.ProjectNames = []() -> TParList * { return ::ProjectNames.get(); };
  l.FunctionNames = [] {
    QStringList names;
    if (Form3)
      for (const std::string &n : Form3->Catalogue().FunctionNames()) names << QString::fromStdString(n);
    return names;
  };
  l.Catalogue = []() -> const TFunctionCatalogue * { return Form3 ? &Form3->Catalogue() : nullptr; };
  l.ShowHelpFor = [](const QString &word) {
    if (Form3) Form3->ShowHelpFor(word);
  };
  // Every caller shows the value column and hides the group field.
  l.EditList = [](const QString &caption, TParList &list, const std::string &startName) {
    if (frmParamEdit) frmParamEdit->EditList(caption, list, startName, true, false);
  };
  l.FormOf = StoredTextForm;
  l.PositionSuffix = [] { return std::string(); };
  // Shared elements are written only by a library-only start, where none is shared.
  l.ReadOnlyReason = [](const TBasicItem *element) {
    auto *item = dynamic_cast<const TListedItem *>(element);
    return item && item->Shared ? QStringLiteral("shared library element: edit it in a library-only start") : QString();
  };
  return l;
}
