#include "toolproject.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

#include "editor/defs/startupglobals.h"
#include "editor/world/dataset.h"
#include "jsonwriter.h"
#include "platform/textcodec.h"

void ToolLoadGame(const ToolArgs &args, const QString &game, const QString &project, bool withMaps) {
  const QString root = QDir(game).absolutePath() + "/";
  if (!QFileInfo(root + "data").isDir()) throw ToolFailure{"not a game folder (no data folder): " + game};
  QString projectDir;
  if (!project.isEmpty()) {
    projectDir = root + project + ".game/";
    if (!QFileInfo(projectDir).isDir()) throw ToolFailure{"project folder not found: " + projectDir};
  }
  ResetDataSet();
  ResetStartupGlobals();
  DataDir = root + "data/";
  ProjectDir = project.isEmpty() ? DataDir : projectDir;
  // As "Remove all missing": no replacement, each name reported once per list.
  SetReplacementQuestion([](const std::string &kindWord, const std::string &name, TLoadSaveList &) {
    ToolErr(QString::fromLatin1("missing %1 \"%2\": no replacement")
                .arg(QString::fromStdString(kindWord), ToDisplay(name)));
    return -1;
  });
  try {
    LoadGameLibrary(DataDir + "def/", ToolDefFile(args));
    if (!project.isEmpty()) {
      LoadProjectDefs(ProjectDir + "def/");
      if (withMaps) ScanMaps(ProjectDir + "maps/");
    }
  } catch (const std::exception &e) {
    throw ToolFailure{QString::fromUtf8(e.what())};
  }
}

void WriteJsonPairs(JsonWriter &w, const TParList *list) {
  w.beginArray();
  if (list)
    for (int i = 0; i < list->Count(); ++i) {
      const TPar *p = list->Par(i);
      w.beginArray();
      w.bytes(p->Name);
      w.bytes(p->Value);
      w.endArray();
    }
  w.endArray();
}
