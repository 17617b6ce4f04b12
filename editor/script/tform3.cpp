#include "tform3.h"

TForm3::TForm3(QWidget *parent) : QWidget(parent) {
  setObjectName("TForm3");
  setWindowTitle("ZQ7Lang help");
}
