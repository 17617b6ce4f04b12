/*
 * Turns the merge conflicts recorded beside each project data file into project-check problems. A
 * list that fails to read is reported through `warn` and skipped, and a stale one gets a warning.
 * Only a current list yields one TProblem per conflict, grouped by the unit "conflicts:" plus the
 * file name.
 */
#include "conflictproblems.h"

#include "conflictfile.h"
#include "gamediff.h"
#include "platform/textcodec.h"

void AddConflictProblems(const QString &projectDir, std::vector<TProblem> &problems,
                         const std::function<void(const QString &)> &warn) {
  for (const auto &[name, path] : ProjectDataFiles(projectDir)) {
    TConflictList list;
    TConflictState state;
    try {
      state = ReadConflictsFor(path, list);
    } catch (const std::exception &e) {
      warn(QString::fromLocal8Bit(e.what()));
      continue;
    }
    if (state == TConflictState::Stale)
      warn(ConflictFileName(name) + " was written for other contents of " + name + ": ignored");
    if (state != TConflictState::Current) continue;
    for (const TConflict &c : list.Conflicts) {
      TProblem p;
      p.Message = "merge conflict: " + c.Unit + " (base " + ShownValue(c.Base.Present, c.Base.Value) + ", ours " +
                  ShownValue(c.Ours.Present, c.Ours.Value) + ", theirs " + ShownValue(c.Theirs.Present, c.Theirs.Value) +
                  ")";
      p.Place.File = FileNameToBytes(name);
      p.Unit = "conflicts:" + p.Place.File;
      p.Line = p.Place.File + ": " + p.Message;
      problems.push_back(std::move(p));
    }
  }
}
