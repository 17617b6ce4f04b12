#pragma once
#include <QIcon>
#include <QObject>
#include <vector>

// Data module: the non-visual things several windows share. ImageList1 holds the
// small icons of the element toolbars and trees, addressed by position like the
// image indexes the forms use (0 new, 1 remove, 2 save, 3 rename).
class Tdm : public QObject {
  Q_OBJECT
public:
  explicit Tdm(QObject *parent = nullptr);

  std::vector<QIcon> ImageList1;
  // The icon at `index`, or an empty icon when there is none.
  QIcon Image(int index) const;
};
