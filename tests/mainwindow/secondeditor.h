#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "world/recovery.h"

// Another editor holding a project, for tests of an editor that opens it
// second (read-only). While this lives, the lock files go to a state folder of
// the test's own: as a fixture's member it is made before the editor starts
// and gone after the fixture's TearDown, the other editor's lock last.
class TSecondEditor {
public:
  TSecondEditor() : FOldState(qgetenv("XDG_STATE_HOME")) {
    qputenv("XDG_STATE_HOME", FState.path().toLocal8Bit());
  }
  ~TSecondEditor() {
    FOther.reset();
    qputenv("XDG_STATE_HOME", FOldState);
  }
  TSecondEditor(const TSecondEditor &) = delete;
  TSecondEditor &operator=(const TSecondEditor &) = delete;

  // The other editor takes `project`'s lock; false when it could not.
  bool Hold(const QString &project) {
    FOther = std::make_unique<TProjectRecovery>(project);
    return FOther->Lock() == TProjectRecovery::Locked;
  }

private:
  QTemporaryDir FState;
  QByteArray FOldState;
  std::unique_ptr<TProjectRecovery> FOther;
};
