#include "tfrmexpandededit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "defs/propertiestable.h"
#include "platform/dialogservice.h"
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
  FText = text;
  Memo1->setPlainText(text);
  Memo1->document()->setModified(false);
  if (const QScreen *s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
  exec();
  return Result();
}

QString TfrmExpandedEdit::Result() const {
  // The memo keeps one kind of line break: an untouched text comes back as
  // it came, an edited one with the breaks it had.
  if (!Memo1->document()->isModified()) return FText;
  QString result = Memo1->toPlainText();
  if (FText.contains(QLatin1String("\r\n"))) result.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  return result;
}

void TfrmExpandedEdit::done(int result) {
  // A text read from a file may be longer than a typed one may: only an edit is measured.
  if (!Memo1->isReadOnly() && Memo1->document()->isModified()) {
    std::string bytes;
    if (EncodeTyped(Result(), TextRole::Value, FForm, bytes)) {
      const QString refusal = TPropertiesTable::ValueSizeRefusal(bytes.size());
      if (!refusal.isEmpty()) {
        DialogService::instance().ShowError(this, refusal);
        return;
      }
    }
  }
  QDialog::done(result);
}
