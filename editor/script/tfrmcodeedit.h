#pragma once
#include <QWidget>

// "Code editor" window of the editor.
class TfrmCodeEdit : public QWidget {
  Q_OBJECT
public:
  explicit TfrmCodeEdit(QWidget *parent = nullptr);
};
