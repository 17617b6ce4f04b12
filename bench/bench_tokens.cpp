// Reading every token of a large data file in each form, beside a plain read
// of the same bytes through a 64 KiB buffer. Goal: tokens at no less than a
// quarter of the plain read's throughput.
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <string>

#include "defs/parlist.h"
#include "defs/zqfilestream.h"

namespace {

constexpr int kParams = 400000;  // about 16 MB of parameters per form

struct Files {
  QTemporaryDir dir;
  QString text, binary;
  Files() {
    text = dir.filePath("big.zq7");
    binary = dir.filePath("big.map");
    // Names and values of the sizes element libraries hold: short names,
    // values from a number to a few lines of script.
    TParList l("bench");
    for (int i = 0; i < kParams; ++i) {
      std::string value = std::to_string(i * 7);
      if (i % 5 == 0) value = "if (hero.gold > " + value + ") {\r\n  say(\"Welcome back\");\r\n}";
      l.AddPar("param" + std::to_string(i % 997), value, "");
    }
    l.SaveToFile(text, false);
    l.SaveToFile(binary, true);
  }
};

Files &TheFiles() {
  static Files f;
  return f;
}

int64_t FileSize(const QString &name) { return QFile(name).size(); }

void PlainRead(benchmark::State &state, const QString &name) {
  std::string buf(64 * 1024, '\0');
  for (auto _ : state) {
    QFile f(name);
    f.open(QIODevice::ReadOnly);
    size_t terminators = 0;
    qint64 n;
    while ((n = f.read(buf.data(), qint64(buf.size()))) > 0) {
      // Touch the bytes as a tokenizer must: find the terminators.
      const char *p = buf.data(), *e = buf.data() + n;
      while ((p = static_cast<const char *>(std::memchr(p, 0xAB, size_t(e - p)))) != nullptr) {
        ++terminators;
        ++p;
      }
    }
    benchmark::DoNotOptimize(terminators);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * FileSize(name));
}

// Every token as a view into the stream's buffer, as a loop that parses or
// compares tokens reads them.
template <class Stream>
void Tokens(benchmark::State &state, const QString &name) {
  for (auto _ : state) {
    Stream s(name, fmOpenRead);
    size_t count = 0, bytes = 0;
    while (!s.AtEnd()) {
      const std::string_view t = s.ReadTokenView();
      ++count;
      bytes += t.size() + uint8_t(t.empty() ? 0 : t.back());
    }
    benchmark::DoNotOptimize(count);
    benchmark::DoNotOptimize(bytes);
    state.counters["tokens"] = double(count);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * FileSize(name));
}

// Every token as a string of its own, what a caller that keeps each token pays.
template <class Stream>
void TokenStrings(benchmark::State &state, const QString &name) {
  for (auto _ : state) {
    Stream s(name, fmOpenRead);
    size_t count = 0, bytes = 0;
    while (!s.AtEnd()) {
      const std::string t = s.ReadToken();
      ++count;
      bytes += t.size();
    }
    benchmark::DoNotOptimize(count);
    benchmark::DoNotOptimize(bytes);
    state.counters["tokens"] = double(count);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * FileSize(name));
}

template <class Stream>
void LoadList(benchmark::State &state, const QString &name) {
  for (auto _ : state) {
    TParList l("bench");
    Stream s(name, fmOpenRead);
    l.LoadFromStream(s);
    benchmark::DoNotOptimize(l.Count());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * FileSize(name));
}

void BM_PlainRead_Text(benchmark::State &s) { PlainRead(s, TheFiles().text); }
void BM_Tokens_Text(benchmark::State &s) { Tokens<TZQFileStream>(s, TheFiles().text); }
void BM_TokenStrings_Text(benchmark::State &s) { TokenStrings<TZQFileStream>(s, TheFiles().text); }
void BM_ParList_Text(benchmark::State &s) { LoadList<TZQFileStream>(s, TheFiles().text); }
void BM_PlainRead_Binary(benchmark::State &s) { PlainRead(s, TheFiles().binary); }
void BM_Tokens_Binary(benchmark::State &s) { Tokens<TZQFileStreamBinary>(s, TheFiles().binary); }
void BM_TokenStrings_Binary(benchmark::State &s) { TokenStrings<TZQFileStreamBinary>(s, TheFiles().binary); }
void BM_ParList_Binary(benchmark::State &s) { LoadList<TZQFileStreamBinary>(s, TheFiles().binary); }

BENCHMARK(BM_PlainRead_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tokens_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokenStrings_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParList_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead_Binary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tokens_Binary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokenStrings_Binary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParList_Binary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
