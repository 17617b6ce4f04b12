/*
 * Builds a Markdown keyboard reference from a main window's menu bar. KeyboardReferenceRows walks
 * the bar and AddMenu recurses into menus, extending the path. Shown turns captions into the text
 * the menu shows, and Keys lists an action's shortcuts.
 */
#include "keyboardreference.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {
// A caption as the menu shows it: "&Map" reads "Map", "&&" an ampersand.
QString Shown(QString text) {
  // "&&" is parked as \x01 so that removing the mnemonic "&" keeps literal ones: "Save && &Load"
  // becomes "Save & Load".
  text.replace(QLatin1String("&&"), QLatin1String("\x01"));
  text.remove('&');
  text.replace('\x01', '&');
  // A "|" would split the table cell, so it is escaped.
  return text.replace('|', QLatin1String("\\|"));
}

QString Keys(const QAction *action) {
  QStringList keys;
  // PortableText gives the same spelling on every platform, such as "Ctrl+S".
  for (const QKeySequence &key : action->shortcuts()) keys << key.toString(QKeySequence::PortableText);
  return keys.join(QLatin1String(", "));
}

void AddMenu(const QMenu *menu, const QString &path, QStringList &rows) {
  for (const QAction *a : menu->actions()) {
    if (a->isSeparator()) continue;
    if (const QMenu *sub = a->menu()) {
      AddMenu(sub, path + " > " + Shown(sub->title()), rows);
      continue;
    }
    rows << QString("| %1 | %2 | %3 |").arg(path, Shown(a->text()), Keys(a));
  }
}
}  // namespace

QStringList KeyboardReferenceRows(const QMainWindow &window) {
  QStringList rows;
  for (const QAction *a : window.menuBar()->actions()) {
    if (a->isSeparator()) continue;
    if (const QMenu *menu = a->menu()) AddMenu(menu, Shown(menu->title()), rows);
    else rows << QString("|  | %1 | %2 |").arg(Shown(a->text()), Keys(a));
  }
  return rows;
}
