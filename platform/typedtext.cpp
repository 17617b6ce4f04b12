/*
 * Keeps text that an editor's check refuses out of Qt editors. The multi-line editor checks each
 * keystroke, input-method commit and paste or drop before the base class inserts it. A one-line
 * editor instead gets a validator, whose refusal makes the line edit undo the change. Refused
 * input shows the check's message through the dialog service; for the validator this happens only
 * after the line edit reports the rejection.
 */
#include "typedtext.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

#include "platform/dialogservice.h"

TTypedTextCheck StorableTextCheck(TextRole role, std::function<TextForm()> form) {
  return [role, form = std::move(form)](const QString &typed, QString *error) {
    // The form is asked for at every check rather than captured once; with no form function the
    // text is checked as delimited.
    return CheckStorableText(typed, role, form ? form() : TextForm::Delimited, error);
  };
}

bool TGuardedTextEdit::Refuses(const QString &typed) {
  QString error;
  // With no check, or nothing typed (commands, empty commits), the input is let through unchecked.
  if (!Check || typed.isEmpty() || Check(typed, &error)) return false;
  DialogService::instance().ShowError(this, error);
  return true;
}

void TGuardedTextEdit::keyPressEvent(QKeyEvent *e) {
  // Enter types a line break; other control characters (Backspace, Ctrl+A...) are commands.
  QString typed = e->text();
  if (typed == QLatin1String("\r")) typed = QStringLiteral("\n");
  else if (!typed.isEmpty() && !typed.at(0).isPrint()) typed.clear();
  // Read-only editors pass every key on without a check.
  if (!isReadOnly() && Refuses(typed)) {
    e->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(e);
}

void TGuardedTextEdit::inputMethodEvent(QInputMethodEvent *e) {
  if (!isReadOnly() && Refuses(e->commitString())) {
    // Drop the commit but let the composition end.
    QInputMethodEvent none(QString(), e->attributes());
    QPlainTextEdit::inputMethodEvent(&none);
    return;
  }
  QPlainTextEdit::inputMethodEvent(e);
}

void TGuardedTextEdit::insertFromMimeData(const QMimeData *source) {
  // Only text content is checked; other MIME content goes to the base class as it is.
  if (source && source->hasText() && Refuses(source->text())) return;
  QPlainTextEdit::insertFromMimeData(source);
}

TStorableTextValidator::TStorableTextValidator(TTypedTextCheck check, QLineEdit *edit)
    : QValidator(edit), FCheck(std::move(check)) {
  // The line edit calls validate() on every change and undoes a refused one; the
  // message comes afterwards, outside the validation.
  connect(edit, &QLineEdit::inputRejected, edit, [this, edit] {
    if (!FError.isEmpty()) DialogService::instance().ShowError(edit, FError);
    FError.clear();
  });
}

QValidator::State TStorableTextValidator::validate(QString &input, int &) const {
  QString error;
  if (!FCheck || FCheck(input, &error)) return Acceptable;
  // validate is const, so the message waits in the mutable field until the inputRejected handler
  // shows and clears it.
  FError = error;
  return Invalid;
}

void GuardLineEdit(QLineEdit *edit, TTypedTextCheck check) {
  edit->setValidator(new TStorableTextValidator(std::move(check), edit));
}
