// The work one key does in the code editor: filling the completion list and
// computing the parameter hint, on an 8,000-character event with a catalogue of
// 10,000 functions. Goal: under 5 ms each, so that typing never waits.
//
// The scanning alone (lang/completionscan) and the editor's whole path
// (TfrmCodeEdit::ShowCompletion and ShowParameterHint on the offscreen platform:
// tokens, list model, drawing of the hint picture, placing) are measured apart.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

#include "script/codeeditsource.h"
#include "script/lang/completionscan.h"
#include "script/tfrmcodeedit.h"

namespace {

constexpr int kClasses = 50, kPerClass = 200;  // 10,000 functions

// Class pages C0..C49 of 200 functions each, and the global page "index" whose
// functions obj0..obj49 return those classes (so "obj7." lists class C7).
QString MakeHelpFolder(QTemporaryDir &dir) {
  auto write = [&](const QString &name, const std::string &page) {
    QFile f(dir.path() + "/" + name);
    if (f.open(QIODevice::WriteOnly)) f.write(page.data(), qint64(page.size()));
  };
  for (int c = 0; c < kClasses; ++c) {
    std::string page = "<html><head><title>Class C" + std::to_string(c) + " - TARNVALE</title></head><body>";
    const int count = c == 0 ? kPerClass - kClasses : kPerClass;
    for (int i = 0; i < count; ++i) {
      const std::string name = "fn" + std::to_string(i % 120) + "_" + std::to_string(i);
      page += "<hr><a name=functions." + name + "></a><b>" + name + "</b> (first, second, third)\n<ul><p>Does " +
              name + " with its three arguments. More text.</p>\n";
      if (i % 3 == 0) page += "<b>Returns</b><ul>object of class <a href=\"C1.class.html\">C1</a></ul>\n";
      else if (i % 3 == 1) page += "<b>Returns</b><ul>number</ul>\n";
      page += "</ul>\n";
    }
    page += "</body></html>\n";
    write("C" + QString::number(c) + ".class.html", page);
  }
  std::string index = "<html><head><title>Global functions - TARNVALE</title></head><body>";
  for (int c = 0; c < kClasses; ++c) {
    const std::string name = "obj" + std::to_string(c);
    index += "<hr><a name=functions." + name + "></a><b>" + name + "</b>\n<ul><p>Object " + name +
             ".</p>\n<b>Returns</b><ul>object of class <a href=\"C" + std::to_string(c) + ".class.html\">C" +
             std::to_string(c) + "</a></ul>\n</ul>\n";
  }
  index += "<hr><a name=functions.end></a><b>end</b> ()\n<ul>x</ul></body></html>\n";
  write("index.class.html", index);
  return dir.path();
}

const TFunctionCatalogue &Catalogue() {
  static QTemporaryDir dir;
  static const TFunctionCatalogue catalogue = [] {
    TFunctionCatalogue c;
    c.LoadCatalogue(MakeHelpFolder(dir));
    return c;
  }();
  return catalogue;
}

// About 8,000 characters of script: calls, strings and comments holding
// brackets and commas, nested blocks. `tail` is where the caret stands.
QString Event(const QString &tail) {
  const QString block = QStringLiteral(
      "if (obj3.fn1_1(x, 'a, (b', 3) > 10) {\n"
      "  obj7.fn5_5(obj1.fn2_2(1, 2), \"text, with (brackets\", y);\n"
      "  /* a remark, with ( and , inside */\n"
      "  local v = obj2.fn9_9(fn, 'it''s');  // trailing, comment (\n"
      "}\n");
  QString text;
  while (text.size() + block.size() + tail.size() < 8000) text += block;
  return text + tail;
}

const TZQ7Tokenizer &Tokenizer() {
  static const TZQ7Tokenizer t;
  return t;
}

// ---------------------------------------------------------------- the scanning

void Fill(benchmark::State &state, const QString &tail, const std::string *forcedContext) {
  const TFunctionCatalogue &cat = Catalogue();
  const QString text = Event(tail);
  const int caret = int(text.size());
  size_t items = 0;
  for (auto _ : state) {
    const TCodeScan scan(text, Tokenizer());
    const QString word = WordBeforeCaret(text, caret);
    const std::string context =
        forcedContext ? *forcedContext : ReceiverContext(scan, cat, caret - int(word.size()));
    items = FillCompletion(word, context, cat, {}).size();
    benchmark::DoNotOptimize(items);
  }
  state.counters["items"] = double(items);
  state.counters["chars"] = double(text.size());
}

void BM_FillGlobal(benchmark::State &state) { Fill(state, "\nx = ", nullptr); }
void BM_FillReceiver(benchmark::State &state) { Fill(state, "\nobj7.fn1", nullptr); }
void BM_FillAfterCall(benchmark::State &state) { Fill(state, "\nobj2.fn0_0(1, (2), 'x)').fn", nullptr); }
// The longest list: every function of every class begins with "fn".
void BM_FillEveryClass(benchmark::State &state) {
  static const std::string all;
  Fill(state, "\nfn", &all);
}

void BM_Hint(benchmark::State &state) {
  const TFunctionCatalogue &cat = Catalogue();
  const QString text = Event("\nobj4.fn7_7(a, obj1.fn2_2(b, c), 'd, (e', /* f, ( */ g, ");
  const int caret = int(text.size());
  TParameterHint h;
  for (auto _ : state) {
    const TCodeScan scan(text, Tokenizer());
    h = ParameterHint(scan, cat, caret, 0, false);
    benchmark::DoNotOptimize(h.BoldStart);
  }
  state.counters["argument"] = double(h.ArgumentIndex);
  state.counters["shown"] = h.Shown ? 1 : 0;
}

BENCHMARK(BM_FillGlobal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillReceiver)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillAfterCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillEveryClass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hint)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- the editor

struct Editor {
  std::unique_ptr<TfrmCodeEdit> form;
  Editor() {
    form = std::make_unique<TfrmCodeEdit>();
    form->Links.Catalogue = [] { return &Catalogue(); };
    form->Timer1->setInterval(0);
    form->resize(1000, 600);
    form->show();
  }
  void Load(const QString &text) {
    form->MemoEx1->setPlainText(text);
    form->MemoEx1->moveCursor(QTextCursor::End);
    form->MemoEx1->ensureCursorVisible();
    QApplication::processEvents();
  }
};

Editor &TheEditor() {
  static Editor e;
  return e;
}

void EditorFill(benchmark::State &state, const QString &tail) {
  Editor &e = TheEditor();
  e.Load(Event(tail));
  for (auto _ : state) {
    e.form->HideCompletion();
    e.form->ShowCompletion();
  }
  state.counters["items"] = double(e.form->CompletionLines().size());
}

void BM_EditorShowCompletionGlobal(benchmark::State &state) { EditorFill(state, "\nx = "); }
void BM_EditorShowCompletionReceiver(benchmark::State &state) { EditorFill(state, "\nobj7.fn1"); }

void BM_EditorShowParameterHint(benchmark::State &state) {
  Editor &e = TheEditor();
  e.Load(Event("\nobj4.fn7_7(a, obj1.fn2_2(b, c), 'd, (e', /* f, ( */ g, "));
  e.form->HideCompletion();
  bool shown = false;
  for (auto _ : state) shown = e.form->ShowParameterHint();
  state.counters["shown"] = shown ? 1 : 0;
}

BENCHMARK(BM_EditorShowCompletionGlobal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorShowCompletionReceiver)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorShowParameterHint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
  // The editor's window writes its geometry at the end: keep it off the user's settings.
  QTemporaryDir settings;
  qputenv("TARNVALE_REGISTRY", (settings.path() + "/registry.ini").toLocal8Bit());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::benchmark::Initialize(&argc, argv);
  ::benchmark::RunSpecifiedBenchmarks();
  TheEditor().form.reset();
  return 0;
}
