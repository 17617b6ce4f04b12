#include "codeeditlinks.h"

TCodeEditLinks TCodeEditLinks::Defaults() {
  TCodeEditLinks l;
  l.EventsOf = [](TBasicItem *) -> TParList * { return nullptr; };
  l.GlobalNames = []() -> TParList * { return nullptr; };
  l.ProjectNames = []() -> TParList * { return nullptr; };
  l.FunctionNames = [] { return QStringList(); };
  l.ShowHelpFor = [](const QString &) {};
  l.EditList = [](const QString &, TParList &, const std::string &) {};
  l.PositionSuffix = [] { return std::string(); };
  return l;
}
