#include "tfrmparamedit.h"

TfrmParamEdit::TfrmParamEdit(QWidget *parent) : QDialog(parent) {
  setObjectName("TfrmParamEdit");
  setWindowTitle("Parameters editor");
}
