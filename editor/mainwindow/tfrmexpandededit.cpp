#include "tfrmexpandededit.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

TfrmExpandedEdit::TfrmExpandedEdit(QWidget *parent) : QDialog(parent) {
  setObjectName("frmExpandedEdit");
  setWindowTitle("Expanded edit");
  resize(553, 324);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  auto *lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(Memo1);
}

QString TfrmExpandedEdit::Execute(const QString &text) {
  Memo1->setPlainText(text);
  if (const QScreen *s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
  exec();
  return Memo1->toPlainText();
}
