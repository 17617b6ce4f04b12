#pragma once
#include <QString>
#include <functional>
#include <vector>

#include "projectcheck.h"

// The merge conflicts left in a project's data files, as problems of the
// project check: one error per conflict listed in a NAME.conflicts that was
// written for the file's current bytes. A list the file has moved on from (it
// was resolved, or the merge aborted) is ignored, with one warning handed to
// `warn` for each such list.
void AddConflictProblems(const QString &projectDir, std::vector<TProblem> &problems,
                         const std::function<void(const QString &)> &warn);
