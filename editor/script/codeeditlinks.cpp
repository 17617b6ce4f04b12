#include "codeeditlinks.h"

#include "editor/script/tform3.h"
#include "editor/startup/editorwindows.h"
#include "editor/world/dataset.h"

TCodeEditLinks TCodeEditLinks::Defaults() {
  TCodeEditLinks l;
  l.EventsOf = [](TBasicItem *) -> TParList * { return nullptr; };
  l.GlobalNames = []() -> TParList * { return ::GameNames.get(); };
  l.ProjectNames = []() -> TParList * { return ::ProjectNames.get(); };
  l.FunctionNames = [] {
    QStringList names;
    if (Form3)
      for (const std::string &n : Form3->Catalogue().FunctionNames()) names << QString::fromStdString(n);
    return names;
  };
  l.ShowHelpFor = [](const QString &word) {
    if (Form3) Form3->ShowHelpFor(word);
  };
  l.EditList = [](const QString &, TParList &, const std::string &) {};
  l.PositionSuffix = [] { return std::string(); };
  return l;
}
