#pragma once
#include <string>

class TField;
class TParList;

// What the world model asks of the value definitions (ValList); both answer
// nothing while no definitions are loaded.
// The parameter field `name` of definition `key`, or nullptr.
TField *DefinedField(const std::string &key, const std::string &name);
// Gives a new element's parameter list the defaults of definition `key`.
void CreateDefaultParams(const std::string &key, TParList &params);
