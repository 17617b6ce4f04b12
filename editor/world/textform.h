#pragma once
#include "platform/textcodec.h"

class TBasicItem;

// The form an element's texts are stored in, which decides whether the byte AB
// may occur in them: library elements (and the names and game parameter lists)
// live in text-form files, maps and the things placed on them (items, monsters,
// NPCs) in length-prefixed ones. Anything else is taken as text form, the
// stricter of the two.
TextForm StoredTextForm(const TBasicItem *element);
