/*
 * Only TMap, TItem, TMonster and their subclasses count as Counted; anything else, null included,
 * is Delimited.
 */
#include "textform.h"

#include "tmap.h"
#include "tplaced.h"

TextForm StoredTextForm(const TBasicItem *element) {
  if (dynamic_cast<const TMap *>(element) || dynamic_cast<const TItem *>(element) ||
      dynamic_cast<const TMonster *>(element))
    return TextForm::Counted;
  return TextForm::Delimited;
}
