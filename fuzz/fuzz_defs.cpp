// Definition files: the line parser and everything the editor asks of the
// result (field lookup, the table expansion, defaults, value checks).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "defs/parlist.h"
#include "defs/propertiestable.h"
#include "defs/valuedefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  TValList v;
  v.LoadFromText(text);
  for (int i = 0; i < v.Count() && i < 8; ++i) {
    const std::string &key = v.Keys(i);
    TDefValue *d = v.GetDefValue(key);
    if (!d) std::abort();
    TParList params(key);
    v.CreateDefault(key, params);
    for (int k = 0; k < d->ParamFields.Count(); ++k) {
      TField *f = d->ParamFields.Fields(k);
      if (v.GetField(key, d->ParamFields.Names(k)) == nullptr) std::abort();
      f->IsValid(f->Default);
      f->IsValid(f->Description);
      if (auto *p = dynamic_cast<TPictureField *>(f)) p->BaseFolder(params);
      // Directory listings touch the disk; they are tested on their own.
      if (!dynamic_cast<TDirField *>(f)) f->GetChoices();
    }
    for (int section = 0; section < 2; ++section) {
      TPropertiesTable t;
      BeginTableUpdate(t);
      for (int k = 0; k < params.Count(); ++k) t.AppendRecord(params.Par(k)->Name, params.Par(k)->Value);
      v.ExpandDS(t, key, section);
      EndTableUpdate(t);
      params.FromTableAt(t, "");
    }
  }
  return 0;
}
