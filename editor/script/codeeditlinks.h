#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

#include "platform/textcodec.h"

class QWidget;
class TBasicItem;
class TParList;
class TFunctionCatalogue;

// What the code editor needs from the rest of the editor, in one place: the
// data set's names lists and elements, the help window and the parameters
// editor. Each link has a default that reaches the real object; tests and the
// main window may replace a link.
struct TCodeEditLinks {
  // The event list of an element or a map; null for anything else.
  std::function<TParList *(TBasicItem *element)> EventsOf;
  // The names list of the data folder and the project's (null when not loaded).
  std::function<TParList *()> GlobalNames;
  std::function<TParList *()> ProjectNames;
  // Every function name of the function catalogue.
  std::function<QStringList()> FunctionNames;
  // The function catalogue itself, for the completion list and the hint.
  std::function<const TFunctionCatalogue *()> Catalogue;
  // Opens the help window at a word (its catalogue entry or the index page).
  std::function<void(const QString &word)> ShowHelpFor;
  // The parameters editor, modal, on a list; startName may be empty.
  std::function<void(const QString &caption, TParList &list, const std::string &startName)> EditList;
  // How the file of an element or map stores its texts (what typed code may hold).
  std::function<TextForm(const TBasicItem *element)> FormOf;
  // The place the main window's properties grid shows ([x,y], [x,y,side] or empty).
  std::function<std::string()> PositionSuffix;
  // Why the events of an element are shown but never stored (a shared library
  // element, which no project saves); empty when they can be edited.
  std::function<QString(const TBasicItem *element)> ReadOnlyReason;

  // One change the editor makes to an event list: code stored, an event
  // added, renamed or removed. `Before` and `After` are the event's names on
  // either side (empty where there is none).
  struct TEventEdit {
    TBasicItem *Element = nullptr;
    TParList *Events = nullptr;
    std::string Before, After;
    QString Text;  // names the change ("change event onEnter")
  };
  // Runs `change`, which makes the edit: the main window records it as a step
  // of its history. Changes made while one runs are part of it.
  std::function<void(const TEventEdit &edit, const std::function<void()> &change)> Edit;

  // The links of the running editor.
  static TCodeEditLinks Defaults();
};
