// zq7tool defs FILE: the value definitions as the editor reads them, in file
// order, each field with its kind and settings.
#include "defs/valuedefs.h"
#include "jsonwriter.h"
#include "platform/savefile.h"
#include "toolcommand.h"

namespace {
// Writes the common keys, then the extras of the first matching dynamic_cast. The listed and
// directory branches come before the list branch, so those fields are never written with a fixed
// choice list.
void WriteField(JsonWriter &w, const std::string &name, TField *f) {
  w.beginObject();
  w.key("name").bytes(name);
  w.key("kind").utf8(f->ClassName());
  w.key("group").number(f->Group);
  w.key("default").bytes(f->Default);
  w.key("description").bytes(f->Description);
  if (auto *listed = dynamic_cast<TListedField *>(f)) {
    w.key("listKind").number(listed->Kind);
  } else if (auto *dir = dynamic_cast<TDirField *>(f)) {
    w.key("mask").bytes(dir->Mask);
    w.key("attributes").number(dir->Attributes);
  } else if (auto *list = dynamic_cast<TListField *>(f)) {
    // Fixed choices only: listed and directory fields build theirs from the
    // data they are asked about.
    w.key("choices").beginArray();
    for (const std::string &c : *list->GetChoices()) w.bytes(c);
    w.endArray();
  } else if (auto *pic = dynamic_cast<TPictureField *>(f)) {
    w.key("folder").bytes(pic->Folder);
  }
  w.endObject();
}

// Writes the array under `key`, pairing each field with its name at the same index.
void WriteFields(JsonWriter &w, const char *key, const TFieldList &fields) {
  w.key(key).beginArray();
  for (int i = 0; i < fields.Count(); ++i) WriteField(w, fields.Names(i), fields.Fields(i));
  w.endArray();
}

// A file that cannot be read becomes a ToolFailure with the loader's message. Otherwise one object
// is written per definition key, with its group titles and its parameter and event fields.
int runDefs(const ToolArgs &args) {
  TValList defs;
  try {
    defs.LoadFromFile(args.positional.at(0));
  } catch (const EFileError &e) {
    throw ToolFailure{QString::fromLocal8Bit(e.what())};
  }
  JsonWriter w;
  w.beginArray();
  for (int i = 0; i < defs.Count(); ++i) {
    const TDefValue *d = defs.Defs(i);
    w.beginObject();
    w.key("key").bytes(defs.Keys(i));
    w.key("groupTitles").beginArray();
    for (const std::string &t : d->GroupTitles) w.bytes(t);
    w.endArray();
    WriteFields(w, "params", d->ParamFields);
    WriteFields(w, "events", d->EventFields);
    w.endObject();
  }
  w.endArray();
  ToolOut(w.take());
  return 0;
}

ToolCommandRegistrar reg{ToolCommand{"defs", "defs FILE", "the value definitions of a definition file (JSON)",
                                     {}, {}, 1, 1, runDefs}};
}  // namespace
