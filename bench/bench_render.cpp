// zq7tool render of a full 256 x 256 map at zoom 1 (a 3328 x 3328 picture) of
// the large project, in its three steps, each beside a plain run over the same
// number of bytes: loading (the libraries and the one map, against reading
// their files plainly; the whole project's load, as render did before, for
// comparison), painting (against filling the picture's bytes) and writing the
// PNG (fast and small, and Qt's own writer, against writing the file's bytes
// plainly and durably). Time is the wall clock; CPU is the whole process's,
// every thread's together.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "defs/startupglobals.h"
#include "world/dataset.h"
#include "world/mapblockcache.h"
#include "world/picturewriter.h"
#include "world/tmap.h"
#include "platform/atomicfile.h"
#include "samplegen.h"

namespace {
constexpr int Zoom = 1;
const std::string MapName = "Level 042";

QString GGame, GDef, GOut;
qint64 GLoadBytes = 0;       // the library files and the one map file
QStringList GLoadFiles;
QImage GPicture;             // the painted picture
QByteArray GFastPng, GSmallPng;

void LoadDefs() {
  ResetDataSet();
  ResetStartupGlobals();
  DataDir = GGame + "/data/";
  ProjectDir = GGame + "/big.game/";
  LoadGameLibrary(DataDir + "def/", GDef);
  LoadProjectDefs(ProjectDir + "def/");
}

const TMap &LoadForRender() {
  LoadDefs();
  return *LoadOneMap(ProjectDir + "maps/", MapName);
}

// As zq7tool render paints: renderings at the zoom, then the whole map cached.
QImage Paint(const TMap &map) {
  MapZoom = uint8_t(Zoom);
  DirectDraw = false;
  for (TListedList *library : {LayerLibrary(clWalls), LayerLibrary(clFloors), LayerLibrary(clCeilings), LayerLibrary(clObjects)})
    if (library) RenderAll(*library);
  const int c = 13 * Zoom;
  QImage picture(map.SizeX * c, map.SizeY * c, QImage::Format_RGB32);
  picture.fill(ColorOfValue(ButtonFaceValue));
  QPainter p(&picture);
  map.PaintCached(p, 0, TCellRange::Whole(map.SizeX, map.SizeY));
  return picture;
}

void BM_LoadOneMap(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(LoadForRender().SizeX);
  state.SetBytesProcessed(int64_t(state.iterations()) * GLoadBytes);
}

void BM_LoadWholeProject(benchmark::State &state) {
  for (auto _ : state) {
    LoadDefs();
    ScanMaps(ProjectDir + "maps/");
    benchmark::DoNotOptimize(Maps->Count());
  }
}

void BM_PlainReadLoadFiles(benchmark::State &state) {
  for (auto _ : state)
    for (const QString &f : GLoadFiles) {
      QFile file(f);
      file.open(QIODevice::ReadOnly);
      const QByteArray b = file.readAll();
      benchmark::DoNotOptimize(b.data());
    }
  state.SetBytesProcessed(int64_t(state.iterations()) * GLoadBytes);
}

void BM_Paint(benchmark::State &state) {
  const TMap &map = LoadForRender();
  for (auto _ : state) {
    state.PauseTiming();
    MapBlocks().Clear();  // a render starts with nothing composed
    state.ResumeTiming();
    const QImage picture = Paint(map);
    benchmark::DoNotOptimize(picture.constBits());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * GPicture.sizeInBytes());
}

void BM_PlainFill(benchmark::State &state) {
  for (auto _ : state) {
    QImage picture(GPicture.size(), QImage::Format_RGB32);
    std::memset(picture.bits(), 0x7f, size_t(picture.sizeInBytes()));
    benchmark::DoNotOptimize(picture.constBits());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * GPicture.sizeInBytes());
}

void WriteBench(benchmark::State &state, TPngCompression compression, const QByteArray &bytes) {
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(GOut);  // an unchanged file would be left unwritten
    state.ResumeTiming();
    WritePicturePng(GPicture, GOut, compression);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
  state.counters["file_MB"] = double(bytes.size()) / 1e6;
}
void BM_WriteFast(benchmark::State &state) { WriteBench(state, TPngCompression::Fast, GFastPng); }
void BM_WriteSmall(benchmark::State &state) { WriteBench(state, TPngCompression::Small, GSmallPng); }

// The writer render used before: Qt's PNG writer through a saved file.
void BM_WriteQtPng(benchmark::State &state) {
  qint64 size = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(GOut);
    state.ResumeTiming();
    QImageWriter writer(GOut, "png");
    writer.write(GPicture);
    state.PauseTiming();
    size = QFileInfo(GOut).size();
    state.ResumeTiming();
  }
  state.counters["file_MB"] = double(size) / 1e6;
}

// The fast file's bytes: written plainly, and replaced durably as the writer does.
void BM_PlainWrite(benchmark::State &state) {
  for (auto _ : state) {
    QFile file(GOut);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(GFastPng);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * GFastPng.size());
}

void BM_PlainWriteDurable(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(GOut);
    state.ResumeTiming();
    TAtomicFile file(GOut);
    file.Write(GFastPng.constData(), size_t(GFastPng.size()));
    file.Commit();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * GFastPng.size());
}

// The encoding alone, in memory.
void BM_EncodeFast(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(EncodePng(GPicture, TPngCompression::Fast).size());
  state.SetBytesProcessed(int64_t(state.iterations()) * GPicture.sizeInBytes());
}
void BM_EncodeSmall(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(EncodePng(GPicture, TPngCompression::Small).size());
  state.SetBytesProcessed(int64_t(state.iterations()) * GPicture.sizeInBytes());
}

// The three steps together, as one render.
void BM_Render(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    MapBlocks().Clear();
    QFile::remove(GOut);
    state.ResumeTiming();
    WritePicturePng(Paint(LoadForRender()), GOut);
  }
}
}  // namespace

BENCHMARK(BM_LoadOneMap)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5);
BENCHMARK(BM_LoadWholeProject)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);
BENCHMARK(BM_PlainReadLoadFiles)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5);
BENCHMARK(BM_Paint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5);
BENCHMARK(BM_PlainFill)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5);
BENCHMARK(BM_WriteFast)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5);
BENCHMARK(BM_WriteSmall)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);
BENCHMARK(BM_WriteQtPng)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5);
BENCHMARK(BM_PlainWriteDurable)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5);
BENCHMARK(BM_EncodeFast)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5);
BENCHMARK(BM_EncodeSmall)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);
BENCHMARK(BM_Render)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5);

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  GGame = dir.path();
  GOut = dir.filePath("map.png");
  GDef = ProgramDir() + "zq7game.def";  // the build places it beside the programs
  TLargeProjectOptions options;
  if (qEnvironmentVariableIsSet("ZQ7_BENCH_MAPS")) options.Maps = qEnvironmentVariableIntValue("ZQ7_BENCH_MAPS");
  std::fprintf(stderr, "generating %d maps of %d x %d ...\n", options.Maps, options.MapSize, options.MapSize);
  WriteLargeGame(GGame, "big", GDef, options);
  GLoadFiles << GDef;
  for (const QString &folder : {GGame + "/data/def", GGame + "/big.game/def"}) {
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) GLoadFiles << it.next();
  }
  GLoadFiles << GGame + "/big.game/maps/" + QString::fromStdString(MapName) + ".map";
  for (const QString &f : GLoadFiles) GLoadBytes += QFileInfo(f).size();
  GPicture = Paint(LoadForRender());
  GFastPng = EncodePng(GPicture, TPngCompression::Fast);
  GSmallPng = EncodePng(GPicture, TPngCompression::Small);
  std::fprintf(stderr, "picture %d x %d, fast PNG %lld bytes, small PNG %lld bytes\n", GPicture.width(),
               GPicture.height(), qlonglong(GFastPng.size()), qlonglong(GSmallPng.size()));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  GPicture = QImage();
  ResetDataSet();
  return 0;
}
