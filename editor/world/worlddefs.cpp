/*
 * Forwards the world model's questions to the global ValList, answering nullptr or doing nothing
 * while it is null.
 */
#include "worlddefs.h"

#include "defs/valuedefs.h"

TField *DefinedField(const std::string &key, const std::string &name) {
  return ValList ? ValList->GetField(key, name) : nullptr;
}

void CreateDefaultParams(const std::string &key, TParList &params) {
  if (ValList) ValList->CreateDefault(key, params);
}
