#pragma once
#include <QDialog>

class QPlainTextEdit;

// "Expanded edit": a large memo for a long parameter value. It has no buttons;
// however it is closed, the memo's text is the result.
class TfrmExpandedEdit : public QDialog {
  Q_OBJECT
public:
  explicit TfrmExpandedEdit(QWidget *parent = nullptr);

  QPlainTextEdit *Memo1 = nullptr;

  // Shows `text` modally and returns the memo's text once the window closes.
  QString Execute(const QString &text);
};
