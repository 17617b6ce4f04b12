#pragma once
#include "common/testsupport.h"
#include "script/lang/functioncatalogue.h"

// The sample game's function catalogue, read once per test program.
inline const TFunctionCatalogue &Sample() {
  static const TFunctionCatalogue catalogue = [] {
    TFunctionCatalogue c;
    c.LoadCatalogue(SampleGameDir() + "/zq7lang");
    return c;
  }();
  return catalogue;
}
