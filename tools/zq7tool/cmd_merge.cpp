// zq7tool merge BASE OURS THEIRS -o OUT [--path NAME]: three-way merge of one
// data file by units, usable as git's merge driver. Exit 0 merged clean, 1
// conflicts (OURS kept at each; NAME.conflicts written beside the work-tree
// file), 2 an error (nothing written).
#include <QFile>
#include <QFileInfo>

#include "platform/atomicfile.h"
#include "platform/savefile.h"
#include "platform/textcodec.h"
#include "toolcommand.h"
#include "world/conflictfile.h"
#include "world/gamemerge.h"
#include "world/gamewrite.h"

namespace {

void WriteAtomically(const QString &path, const std::string &bytes) {
  TAtomicFile f(path);
  f.Write(bytes.data(), bytes.size());
  f.Commit();
}

int runMerge(const ToolArgs &args) {
  if (!args.has("-o") && !args.has("--output")) throw ToolUsageError{"usage: zq7tool merge BASE OURS THEIRS -o OUT [--path NAME]"};
  const QString out = args.has("-o") ? args.value("-o") : args.value("--output");
  const QString name = args.has("--path") ? args.value("--path") : out;
  const QString paths[3] = {args.positional[0], args.positional[1], args.positional[2]};
  try {
    const TDataFileKind kind = DataFileKindOf(name);
    if (kind == TDataFileKind::Unknown)
      throw EFileError(FileErrorText(QStringLiteral("Not a data file of a known kind"), name));
    std::string bytes[3];
    TDataFile files[3];
    for (int i = 0; i < 3; ++i) {
      bytes[i] = ReadFileBytes(paths[i]);
      // The versions are temporary copies: the work-tree name names the map.
      files[i] = ReadDataFile(bytes[i], kind, paths[i]);
      files[i].Label = QFileInfo(name).fileName();
      if (kind == TDataFileKind::Map) {
        QString map = files[i].Label;
        map.chop(4);
        files[i].Label = map;
        files[i].Map.Name = FileNameToBytes(map);
      }
    }
    std::string result;
    std::vector<TConflict> conflicts;
    // A side that changed nothing: the other side's file as it is.
    if (bytes[1] == bytes[2] || bytes[0] == bytes[2]) {
      result = bytes[1];
    } else if (bytes[0] == bytes[1]) {
      result = bytes[2];
    } else {
      TMergeResult merged = MergeDataFiles(files[0], files[1], files[2]);
      result = merged.KeepOurs ? bytes[1] : WriteDataFileBytes(merged.Merged, name);
      conflicts = std::move(merged.Conflicts);
    }
    const QString conflictFile = ConflictFileName(name);
    WriteAtomically(out, result);
    if (conflicts.empty()) {
      if (QFileInfo::exists(conflictFile) && !QFile::remove(conflictFile))
        throw EFileError(FileErrorText(QStringLiteral("Cannot remove file"), conflictFile));
      return 0;
    }
    TConflictList list;
    list.File = FileNameToBytes(name);
    list.Sha256 = Sha256Hex(result);
    list.Conflicts = std::move(conflicts);
    WriteAtomically(conflictFile, ConflictFileText(list));
    ToolErr(QString("%1: %2 conflict(s), listed in %3").arg(name).arg(list.Conflicts.size()).arg(conflictFile));
    return 1;
  } catch (const std::exception &e) {
    ToolErr(QString::fromLocal8Bit(e.what()));
    return 2;
  }
}

ToolCommandRegistrar reg{ToolCommand{
    "merge", "merge BASE OURS THEIRS -o OUT [--path NAME]",
    "three-way merge of a data file by units (exit 0 clean, 1 conflicts listed in NAME.conflicts, 2 error)",
    {"-o", "--output", "--path"}, {}, 3, 3, runMerge}};
}  // namespace
