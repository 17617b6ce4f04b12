// The maps part of the data set: the maps folder and the placed NPCs.
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <exception>
#include <thread>
#include <vector>

#include "dataset.h"
#include "defs/namelookup.h"
#include "defs/startupglobals.h"
#include "platform/atomicfile.h"
#include "platform/helperthreads.h"
#include "platform/textcodec.h"
#include "platform/textutil.h"
#include "tmap.h"
#include "tplaced.h"

namespace {
// A map read ahead on a helper thread: the map, or why the main thread must
// read it itself (a question to ask) or report it (its error).
struct TReadAhead {
  std::unique_ptr<TMap> Map;
  std::exception_ptr Error;
  bool Deferred = false;
};

// Threads for reading or writing `maps` maps.
int MapThreads(size_t maps) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return int(std::min<size_t>({maps, cores, 8}));
}

// Writes every map's file on helper threads, while this thread commits the
// files in list order: the save batch, its order and a save stopping at the
// first failing map stay as in a one-by-one save. False, with nothing written,
// when no helper could be started.
bool WriteMapFiles(const std::vector<QString> &files, int threads) {
  struct TWritten {
    std::unique_ptr<TZQFileStreamBinary> File;  // complete, not committed
    std::exception_ptr Error;
    bool Done = false;
  };
  const size_t count = size_t(Maps->Count());
  // Files written ahead of the commits, each holding an open file and its buffer.
  const size_t ahead = size_t(threads) * 4;
  std::vector<TWritten> written(count);
  std::mutex mutex;
  std::condition_variable changed;
  size_t next = 0, committed = 0;
  bool stop = false;
  auto work = [&] {
    for (;;) {
      size_t i;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || next >= count || next < committed + ahead; });
        if (stop || next >= count) return;
        i = next++;
      }
      TWritten w;
      try {
        TMap *map = Maps->Map(int(i));
        w.File = std::make_unique<TZQFileStreamBinary>(files[i], fmCreate);
        map->SaveToStream(*w.File);
        w.File->StartWriteOut();
      } catch (...) {
        w.File.reset();  // its temporary file goes
        w.Error = std::current_exception();
      }
      {
        std::lock_guard lock(mutex);
        written[i] = std::move(w);
        written[i].Done = true;
      }
      changed.notify_all();
    }
  };
  THelperThreads helpers(threads, work);
  // Stops the helpers however this ends (before they are joined); files
  // written but not committed are then dropped with `written`.
  struct TStop {
    std::function<void()> Stop;
    ~TStop() { Stop(); }
  } stopHelpers{[&] {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    changed.notify_all();
  }};
  if (helpers.Count() == 0) return false;
  for (size_t i = 0; i < count; ++i) {
    TWritten w;
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return written[i].Done; });
      w = std::move(written[i]);
    }
    if (w.Error) std::rethrow_exception(w.Error);
    Maps->Map(int(i))->CommitFile(*w.File);
    {
      std::lock_guard lock(mutex);
      committed = i + 1;
    }
    changed.notify_all();
  }
  return true;
}

}  // namespace

QStringList MapFiles(const QString &folder) {
  QDir dir(folder);
  const QStringList names =
      dir.exists() ? dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name) : QStringList();
  QStringList files;
  for (const QString &name : names) {
    // "x.mapx" matches the wildcard of the classic listing but is no map.
    const int dot = name.lastIndexOf('.');
    if (dot >= 0 && name.mid(dot).toUpper() == QLatin1String(".MAP")) files << folder + name;
  }
  return files;
}

namespace {
// The file of `map` among the map files of `folder`: its own name with ".map"
// in any letter case, the lower-case ending first.
QString MapFileAmong(const QString &folder, const QStringList &files, const TMap &map) {
  const QString own = map.MapFileName(folder);
  QString other;
  for (const QString &file : files) {
    if (file == own) return own;
    if (other.isEmpty() && file.size() == own.size() && file.startsWith(own.left(own.size() - 4)) &&
        file.endsWith(QLatin1String(".map"), Qt::CaseInsensitive))
      other = file;
  }
  return other.isEmpty() ? own : other;
}
}  // namespace

void ScanMaps(const QString &folder) { ScanMaps(folder, QString()); }

void ScanMaps(const QString &folder, const QString &recovered) {
  Maps = std::make_shared<TMapList>();
  // Every placed item and monster, and every name table, looks its element up by name.
  TNameLookup walls(Walls.get()), floors(Floors.get()), ceilings(Ceilings.get()), objects(Objects.get()),
      items(ItemDefs.get()), monsters(MonsterDefs.get());
  QStringList files = MapFiles(folder);
  // The maps an autosave holds are read from it, under the name of the
  // project's file ("Loud.MAP"); an autosave that named it "Loud.map" is
  // found as well.
  std::vector<bool> restored(size_t(files.size()), false);
  if (!recovered.isEmpty()) {
    const QStringList kept = MapFiles(recovered);
    for (qsizetype i = 0; i < files.size(); ++i) {
      const QString name = files[i].section('/', -1);
      QString found;
      for (const QString &k : kept) {
        const QString keptName = k.section('/', -1);
        if (keptName == name) {
          found = k;
          break;
        }
        if (found.isEmpty() && keptName.compare(name, Qt::CaseInsensitive) == 0 &&
            keptName.left(keptName.size() - 4) == name.left(name.size() - 4))
          found = k;
      }
      if (!found.isEmpty()) {
        files[i] = found;
        restored[size_t(i)] = true;
      }
    }
  }

  // Maps are independent of each other once the libraries are loaded: read
  // them on every core. The main thread then takes them in file order, reading
  // again itself any map that met a missing name, so that questions, their
  // remembered answers and the first error come exactly as in a one-by-one read.
  std::vector<TReadAhead> ahead(size_t(files.size()));
  const int threads = MapThreads(ahead.size());
  if (threads > 1) {
    std::atomic<size_t> next{0};
    auto work = [&] {
      TDeferQuestions defer;
      for (size_t i; (i = next++) < ahead.size();) {
        try {
          // Made here but always destroyed on the main thread (a map leaves
          // the shared drawing cache when destroyed).
          ahead[i].Map = std::make_unique<TMap>(Maps.get());
          ahead[i].Map->LoadFromFile(files[qsizetype(i)]);
        } catch (const EQuestionDeferred &) {
          ahead[i].Deferred = true;
        } catch (...) {
          ahead[i].Error = std::current_exception();
        }
      }
    };
    THelperThreads helpers(threads - 1, work);
    work();
    helpers.Join();
  }
  for (size_t i = 0; i < ahead.size(); ++i) {
    TReadAhead &a = ahead[i];
    if (a.Error) std::rethrow_exception(a.Error);
    if (!a.Map || a.Deferred) {
      a.Map = std::make_unique<TMap>(Maps.get());
      a.Map->LoadFromFile(files[qsizetype(i)]);
    }
    MapFileVersion = uint8_t(a.Map->FileVersion);
    // Only memory holds a restored map's state until the next save.
    if (restored[i]) a.Map->Modified = true;
    Maps->Add(std::move(a.Map));
  }
  const QString npcs = recovered.isEmpty() ? folder : recovered;
  PlacedNPCs = CreateFromFile<TNPCsList>(npcs + "defined.npcs", true);
  KindLists[6] = Maps.get();
  Maps->SortByName();
}

TMap *LoadOneMap(const QString &folder, const std::string &name) {
  Maps = std::make_shared<TMapList>();
  KindLists[6] = Maps.get();
  // The map a whole load would find: names as the maps take them from their
  // files, in the list's order (a stable sort of the listing by bytes), then
  // the first whose name matches.
  const QStringList files = MapFiles(folder);
  std::vector<std::pair<std::string, QString>> named;
  for (const QString &file : files) {
    const std::string bytes = FileNameToBytes(file.section('/', -1));
    named.emplace_back(bytes.substr(0, bytes.size() - 4), file);
  }
  std::stable_sort(named.begin(), named.end(),
                   [](const auto &a, const auto &b) { return CompareStr(a.first, b.first) < 0; });
  const auto found =
      std::find_if(named.begin(), named.end(), [&](const auto &n) { return SameText(n.first, name); });
  if (found == named.end()) return nullptr;
  TNameLookup items(ItemDefs.get()), monsters(MonsterDefs.get());
  auto map = std::make_unique<TMap>(Maps.get());
  map->LoadFromFile(found->second);
  return static_cast<TMap *>(Maps->Add(std::move(map)));
}

void SaveMaps(const QString &folder) {
  // A project whose maps folder went missing still saves its maps.
  QDir().mkpath(folder);
  TSaveBatch batch;
  if (Maps) {
    // A map goes back into the file it was read from, so "Loud.MAP" is not
    // joined by a second "Loud.map".
    const QStringList existing = MapFiles(folder);
    std::vector<QString> files;
    files.reserve(size_t(Maps->Count()));
    for (int i = 0; i < Maps->Count(); ++i) files.push_back(MapFileAmong(folder, existing, *Maps->Map(i)));
    const int threads = MapThreads(size_t(Maps->Count()));
    if (threads <= 1 || !WriteMapFiles(files, threads)) {
      for (int i = 0; i < Maps->Count(); ++i) Maps->Map(i)->SaveToFile(files[size_t(i)]);
    }
    if (Maps->Count() > 0) MapFileVersion = 2;  // as the last map written would have set it
  }
  if (PlacedNPCs) {
    PlacedNPCs->SaveToFile(folder + "defined.npcs", true);
  } else {
    TNPCsList empty;
    empty.SaveToFile(folder + "defined.npcs", true);
  }
  batch.Commit();
}

QString MapFileOf(const QString &folder, const TMap &map) { return MapFileAmong(folder, MapFiles(folder), map); }

QString MapFileOf(const QString &folder, const QStringList &files, const TMap &map) {
  return MapFileAmong(folder, files, map);
}

TMap *MapOfOwner(const TBasicItem *owner) {
  if (!owner) return nullptr;
  if (auto *map = dynamic_cast<const TMap *>(owner)) return const_cast<TMap *>(map);
  auto *thing = dynamic_cast<const TListedItem *>(owner);
  if (!thing || !thing->OwnerList || !Maps) return nullptr;
  for (int i = 0; i < Maps->Count(); ++i) {
    TMap *map = Maps->Map(i);
    if (thing->OwnerList == static_cast<TListedList *>(map->Items.get()) ||
        thing->OwnerList == static_cast<TListedList *>(map->Monsters.get()))
      return map;
  }
  return nullptr;
}

TListedList *LibraryOfKind(int kind) {
  switch (kind) {
    case kiWalls: return Walls.get();
    case kiFloors: return Floors.get();
    case kiCeilings: return Ceilings.get();
    case kiObjects: return Objects.get();
    case kiItems: return ItemDefs.get();
    case kiMonsters: return MonsterDefs.get();
    case kiNPCs: return NPCDefs.get();
    default: return nullptr;
  }
}

TListedList *ListOfKind(int kind) {
  switch (kind) {
    case kiMaps: return Maps.get();
    case kiWalls: return Walls.get();
    case kiFloors: return Floors.get();
    case kiCeilings: return Ceilings.get();
    case kiObjects: return Objects.get();
    case kiItems: return ItemDefs.get();
    case kiMonsters: return MonsterDefs.get();
    case kiNPCs: return EditorMode == TEditorMode::Lib ? static_cast<TListedList *>(NPCDefs.get()) : PlacedNPCs.get();
    default: return nullptr;
  }
}
