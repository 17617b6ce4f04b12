#include "tfrmcodeedit.h"

TfrmCodeEdit::TfrmCodeEdit(QWidget *parent) : QWidget(parent) {
  setObjectName("TfrmCodeEdit");
  setWindowTitle("Code editor");
}
