#include "tfrmexpandededit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/typedtext.h"

TfrmExpandedEdit::TfrmExpandedEdit(QWidget *parent) : QDialog(parent) {
  setObjectName("frmExpandedEdit");
  setWindowTitle("Expanded edit");
  resize(553, 324);
  auto *memo = new TGuardedTextEdit(this);
  memo->Check = StorableTextCheck(TextRole::Value, [this] { return FForm; });
  Memo1 = memo;
  Memo1->setObjectName("Memo1");
  auto *lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(Memo1);
}

QString TfrmExpandedEdit::Execute(const QString &text, TextForm form) {
  FForm = form;
  Memo1->setPlainText(text);
  Memo1->document()->setModified(false);
  if (const QScreen *s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
  exec();
  // The memo keeps one kind of line break: an untouched text comes back as
  // it came, an edited one with the breaks it had.
  if (!Memo1->document()->isModified()) return text;
  QString result = Memo1->toPlainText();
  if (text.contains(QLatin1String("\r\n"))) result.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  return result;
}
