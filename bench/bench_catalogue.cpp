// Reading the script language help pages into the function catalogue, as the
// editor does once at start-up and zq7tool on every catalogue command.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <string>

#include "script/lang/functioncatalogue.h"

namespace {

// `pages` class pages of `functions` functions each; every other function
// documents a return, so both return paths are exercised.
QString MakeHelpFolder(QTemporaryDir &dir, int pages, int functions, bool returns) {
  for (int c = 0; c < pages; ++c) {
    std::string page = "<html><head><title>Class C" + std::to_string(c) + " - TARNVALE</title></head><body>";
    for (int i = 0; i < functions; ++i) {
      const std::string name = "fn" + std::to_string(c) + "_" + std::to_string(i);
      page += "<hr><a name=functions." + name + "></a><b>" + name + "</b> (x, y)\n<ul><p>Does " + name + ".</p>\n";
      if (returns && i % 2 == 0) page += "<b>Returns</b><ul>object of class <a href=\"C0.class.html\">C0</a></ul>\n";
      page += "</ul>\n";
    }
    page += "</body></html>\n";
    QFile f(dir.path() + "/C" + QString::number(c) + ".class.html");
    if (!f.open(QIODevice::WriteOnly)) return QString();
    f.write(page.data(), qint64(page.size()));
  }
  return dir.path();
}

void BM_LoadCatalogue(benchmark::State &state) {
  QTemporaryDir dir;
  const QString folder = MakeHelpFolder(dir, int(state.range(0)), int(state.range(1)), state.range(2) != 0);
  TFunctionCatalogue cat;
  for (auto _ : state) {
    cat.LoadCatalogue(folder);
    benchmark::DoNotOptimize(cat.Count());
  }
  state.counters["functions"] = double(cat.Count());
}
// A help folder like the sample game's, a large one, and one long page without
// Returns sections (the case that used to be quadratic).
BENCHMARK(BM_LoadCatalogue)->Args({8, 12, 1})->Args({50, 200, 1})->Args({1, 20000, 0})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  ::benchmark::Initialize(&argc, argv);
  ::benchmark::RunSpecifiedBenchmarks();
  return 0;
}
