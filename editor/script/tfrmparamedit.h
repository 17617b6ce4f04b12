#pragma once
#include <QDialog>

// "Parameters editor" window of the editor.
class TfrmParamEdit : public QDialog {
  Q_OBJECT
public:
  explicit TfrmParamEdit(QWidget *parent = nullptr);
};
