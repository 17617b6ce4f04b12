/*
 * Loads the compiled-in editor resources and fills ImageList1 with four icons placed at the forms'
 * image indexes.
 */
#include "tdm.h"

static void InitEditorResources() { Q_INIT_RESOURCE(editor); }

Tdm::Tdm(QObject *parent) : QObject(parent) {
  InitEditorResources();
  setObjectName("dm");
  for (const char *name : {":/icons/new.svg", ":/icons/remove.svg", ":/icons/save.svg",
                           ":/icons/rename.svg"})
    ImageList1.emplace_back(QString::fromLatin1(name));
}

QIcon Tdm::Image(int index) const {
  // Any index outside the list, negative included, gives an empty QIcon.
  if (index < 0 || index >= int(ImageList1.size())) return QIcon();
  return ImageList1[size_t(index)];
}
