#pragma once
#include <QPlainTextEdit>
#include <QValidator>
#include <functional>

#include "platform/textcodec.h"

class QLineEdit;

// Refusing, where it is typed, text that the data files cannot store (see
// CheckStorableText): the refused keystroke, input-method text, paste or drop
// never reaches the editor, and a message box names the character.

// How one editor checks typed text; an empty check accepts everything.
using TTypedTextCheck = std::function<bool(const QString &typed, QString *error)>;
// The check of the conversion point for one role and the form its text is
// stored in (asked for each time, since an editor's owner may change).
TTypedTextCheck StorableTextCheck(TextRole role, std::function<TextForm()> form);

// A multi-line editor that refuses what its check refuses.
class TGuardedTextEdit : public QPlainTextEdit {
  Q_OBJECT
public:
  using QPlainTextEdit::QPlainTextEdit;
  TTypedTextCheck Check;

protected:
  void keyPressEvent(QKeyEvent *e) override;
  void inputMethodEvent(QInputMethodEvent *e) override;
  void insertFromMimeData(const QMimeData *source) override;
  // True (after the message) when `typed` may not go in.
  bool Refuses(const QString &typed);
};

// The same for a one-line editor, as its validator: an edit the check refuses
// is rejected by the line edit and the message is shown.
class TStorableTextValidator : public QValidator {
  Q_OBJECT
public:
  TStorableTextValidator(TTypedTextCheck check, QLineEdit *edit);
  State validate(QString &input, int &pos) const override;

private:
  TTypedTextCheck FCheck;
  mutable QString FError;  // why the last refused input was refused
};
// Installs a TStorableTextValidator on `edit`.
void GuardLineEdit(QLineEdit *edit, TTypedTextCheck check);
