/*
 * Routes each modal question through one process-wide service that either shows a real Qt dialog
 * or, in scripted mode, answers it from a queue of prepared answers. Every public question method
 * builds an Asked record and calls next(), which logs it and, when scripted, pops the front Answer
 * if its kind matches. A non-null result replaces the dialog. BeginScript clears the queue and
 * log, so a script starts there, and EndScript reports leftover answers through the same callback
 * that next() uses for mismatches.
 */
#include "dialogservice.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

// A function-local static, built on the first call; with the constructor private, this is the only
// instance.
DialogService &DialogService::instance() {
  static DialogService s;
  return s;
}

QString DialogService::defaultCaption() {
  const QString t = QGuiApplication::applicationDisplayName();
  return t.isEmpty() ? QCoreApplication::applicationName() : t;
}

// Answers queued with Expect before this call are dropped, so queue them afterwards.
void DialogService::BeginScript(std::function<void(const QString &)> onUnexpected) {
  FScripted = true;
  FScript.clear();
  FLog.clear();
  FOnUnexpected = std::move(onUnexpected);
}

// The log is kept, so a test can still inspect Log() after the script ends.
void DialogService::EndScript() {
  if (FScripted && !FScript.empty() && FOnUnexpected)
    FOnUnexpected(QStringLiteral("%1 scripted dialog answer(s) were never asked for").arg(FScript.size()));
  FScripted = false;
  FScript.clear();
}

// Names used in failure messages; the final return covers values outside the enum.
static const char *kindName(DialogService::Kind k) {
  switch (k) {
    case DialogService::Message: return "message box";
    case DialogService::Input: return "text input";
    case DialogService::Colour: return "colour chooser";
    case DialogService::OpenFile: return "open file chooser";
    case DialogService::SaveFile: return "save file chooser";
    case DialogService::Directory: return "folder chooser";
    case DialogService::Choice: return "question";
  }
  return "dialog";
}

// Logs every question, real or scripted. Null means "show the real dialog"; otherwise the pointer
// is to FCurrent, which the next question overwrites, so callers read it at once.
const DialogService::Answer *DialogService::next(Kind kind, const Asked &asked) {
  FLog.push_back(asked);
  if (!FScripted) return nullptr;
  auto fail = [&](const QString &why) {
    if (FOnUnexpected) FOnUnexpected(why);
    else qFatal("%s", qPrintable(why));
  };
  // A mismatched front answer stays queued for a later question of its kind; with no callback,
  // qFatal ends the process.
  if (FScript.empty() || FScript.front().kind != kind) {
    fail(QStringLiteral("unexpected %1: \"%2\" / \"%3\"")
             .arg(QLatin1String(kindName(kind)), asked.caption, asked.text));
    // Unanswered questions are cancelled so that the code under test can go on.
    FCurrent = Answer{kind, Cancel, false, {}, {}, {}};
    if (kind == Message) FCurrent.button = Cancel;
    return &FCurrent;
  }
  // Copied out before pop_front destroys the queued element.
  FCurrent = FScript.front();
  FScript.pop_front();
  // The check passes if either text or caption contains the substring; on failure the answer is
  // still used.
  if (!FCurrent.expect.isEmpty() && !asked.text.contains(FCurrent.expect) &&
      !asked.caption.contains(FCurrent.expect))
    fail(QStringLiteral("%1 \"%2\" does not contain \"%3\"")
             .arg(QLatin1String(kindName(kind)), asked.text, FCurrent.expect));
  return &FCurrent;
}

int DialogService::MessageBox(QWidget *parent, Icon icon, const QString &text, int buttons,
                              const QString &caption) {
  const QString cap = caption.isEmpty() ? defaultCaption() : caption;
  // A scripted button is returned as given, without checking it against `buttons`.
  if (const Answer *a = next(Message, Asked{Message, icon, cap, text})) return a->button;
  QMessageBox box(parent);
  box.setWindowTitle(cap);
  box.setText(text);
  switch (icon) {
    case Error:
    case Stop: box.setIcon(QMessageBox::Critical); break;
    case Warning: box.setIcon(QMessageBox::Warning); break;
    case Confirmation: box.setIcon(QMessageBox::Question); break;
    case Information: box.setIcon(QMessageBox::Information); break;
  }
  QMessageBox::StandardButtons sb;
  if (buttons & Ok) sb |= QMessageBox::Ok;
  if (buttons & Yes) sb |= QMessageBox::Yes;
  if (buttons & No) sb |= QMessageBox::No;
  if (buttons & Cancel) sb |= QMessageBox::Cancel;
  // With no flags set, the box still gets Ok so it can be closed.
  if (!sb) sb = QMessageBox::Ok;
  box.setStandardButtons(sb);
  switch (box.exec()) {
    case QMessageBox::Ok: return Ok;
    case QMessageBox::Yes: return Yes;
    case QMessageBox::No: return No;
    // Escape or Cancel gives Cancel when offered, else No, else Ok; for example, Yes|No closed
    // with Escape returns No.
    default: return (buttons & Cancel) ? Cancel : ((buttons & No) ? No : Ok);
  }
}

int DialogService::Choose(QWidget *parent, Icon icon, const QString &text, const QStringList &buttons,
                          int defaultButton, int escape, const QString &caption) {
  const QString cap = caption.isEmpty() ? defaultCaption() : caption;
  // A scripted index outside 0..size-1 gives `escape`; with three buttons, index 5 returns escape.
  if (const Answer *a = next(Choice, Asked{Choice, icon, cap, text}))
    return a->button >= 0 && a->button < buttons.size() ? a->button : escape;
  QMessageBox box(parent);
  box.setWindowTitle(cap);
  box.setText(text);
  box.setIcon(icon == Warning ? QMessageBox::Warning
              : icon == Confirmation ? QMessageBox::Question
              : icon == Information ? QMessageBox::Information
                                    : QMessageBox::Critical);
  std::vector<QPushButton *> pushed;
  for (const QString &b : buttons) {
    QPushButton *button = box.addButton(b, QMessageBox::ActionRole);
    // The accessible name is the plain label: "&Save" becomes "Save".
    button->setAccessibleName(QString(b).remove('&'));
    pushed.push_back(button);
  }
  // Out-of-range indices leave Qt's own default and escape handling in place.
  if (defaultButton >= 0 && defaultButton < int(pushed.size())) box.setDefaultButton(pushed[size_t(defaultButton)]);
  if (escape >= 0 && escape < int(pushed.size())) box.setEscapeButton(pushed[size_t(escape)]);
  box.exec();
  // The clicked button is matched by pointer to recover its index; no match, as when the window is
  // closed, gives `escape`.
  for (size_t i = 0; i < pushed.size(); ++i)
    if (box.clickedButton() == pushed[i]) return int(i);
  return escape;
}

bool DialogService::InputQuery(QWidget *parent, const QString &caption, const QString &prompt,
                               QString &value) {
  // A cancelled answer leaves `value` untouched, as the real dialog does.
  if (const Answer *a = next(Input, Asked{Input, -1, caption, prompt})) {
    if (a->accepted) value = a->text;
    return a->accepted;
  }
  bool ok = false;
  const QString r = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
  if (ok) value = r;
  return ok;
}

bool DialogService::PickColor(QWidget *parent, QColor &colour) {
  if (const Answer *a = next(Colour, Asked{Colour, -1, QString(), QString()})) {
    if (a->accepted) colour = a->colour;
    return a->accepted;
  }
  const QColor c = QColorDialog::getColor(colour, parent);
  // Qt signals a cancel with an invalid colour; `colour` is then left unchanged.
  if (!c.isValid()) return false;
  colour = c;
  return true;
}

QString DialogService::OpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter) {
  // File questions log the start folder as their text. A cancel gives an empty string.
  if (const Answer *a = next(OpenFile, Asked{OpenFile, -1, caption, dir}))
    return a->accepted ? a->text : QString();
  return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString DialogService::SaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter) {
  if (const Answer *a = next(SaveFile, Asked{SaveFile, -1, caption, dir}))
    return a->accepted ? a->text : QString();
  return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString DialogService::ExistingDirectory(QWidget *parent, const QString &caption, const QString &dir) {
  if (const Answer *a = next(Directory, Asked{Directory, -1, caption, dir}))
    return a->accepted ? a->text : QString();
  return QFileDialog::getExistingDirectory(parent, caption, dir);
}
