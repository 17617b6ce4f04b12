#pragma once
#include <QDialog>

#include "platform/textcodec.h"

class QPlainTextEdit;

// "Expanded edit": a large memo for a long parameter value. It has no buttons;
// however it is closed, the memo's text is the result. Text the value's file
// cannot store is refused where it is typed; an edited text longer than a
// value may be does not close the window (it stays, to be shortened).
class TfrmExpandedEdit : public QDialog {
  Q_OBJECT
public:
  explicit TfrmExpandedEdit(QWidget *parent = nullptr);

  QPlainTextEdit *Memo1 = nullptr;

  // Shows `text` modally and returns the memo's text once the window closes:
  // `text` itself when nothing was typed, otherwise with the CR LF line breaks
  // of `text` when it used them. `form` is how the file of the edited value
  // stores texts (map values: Counted).
  QString Execute(const QString &text, TextForm form = TextForm::Delimited);

  void done(int result) override;

private:
  // The memo's text as Execute returns it.
  QString Result() const;
  TextForm FForm = TextForm::Delimited;
  QString FText;
};
