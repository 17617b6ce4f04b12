#pragma once
#include <QWidget>

// "ZQ7Lang help" window of the editor.
class TForm3 : public QWidget {
  Q_OBJECT
public:
  explicit TForm3(QWidget *parent = nullptr);
};
