#pragma once
#include <benchmark/benchmark.h>

// The floor under any repaint of the map's view: a widget laid over that view,
// in the same window, that only fills itself, repainted once per iteration.
void PlainFillOfTheView(benchmark::State &state);
