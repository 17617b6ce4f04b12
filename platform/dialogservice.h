#pragma once
#include <QColor>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class QWidget;

// Every modal question of both programs goes through this service: message boxes,
// text input, colour and file choosers. Tests switch it to scripted mode and give
// the answers in advance; a question the script did not expect fails the test
// loudly instead of blocking on a dialog.
class DialogService {
public:
  enum Icon { Error, Warning, Confirmation, Information, Stop };
  enum Button { NoButton = 0, Ok = 1, Yes = 2, No = 4, Cancel = 8 };
  enum Kind { Message, Input, Colour, OpenFile, SaveFile, Directory, Choice };

  struct Asked {
    Kind kind;
    int icon = -1;
    QString caption;
    QString text;  // message text or prompt
  };

  struct Answer {
    Kind kind;
    int button = Ok;        // Message: the button pressed
    bool accepted = true;   // Input, Colour, files: false means Cancel
    QString text;           // Input: the text entered; files: the chosen path
    QColor colour;          // Colour
    QString expect;         // if set, the question's text must contain it
  };

  static DialogService &instance();

  // Caption of message boxes when none is given: the application title.
  static QString defaultCaption();

  int MessageBox(QWidget *parent, Icon icon, const QString &text, int buttons = Ok,
                 const QString &caption = QString());
  void ShowError(QWidget *parent, const QString &text, const QString &caption = QString()) {
    MessageBox(parent, Error, text, Ok, caption);
  }
  // A question answered by one of `buttons` (their texts, "&" marking the
  // access key): the index of the button pressed; Escape or closing the box
  // gives `escape`. A scripted answer gives the index as its button.
  int Choose(QWidget *parent, Icon icon, const QString &text, const QStringList &buttons, int defaultButton,
             int escape, const QString &caption = QString());
  // InputQuery: true and the new text when accepted.
  bool InputQuery(QWidget *parent, const QString &caption, const QString &prompt, QString &value);
  bool PickColor(QWidget *parent, QColor &colour);
  QString OpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                       const QString &filter = QString());
  QString SaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                       const QString &filter = QString());
  // A folder chooser opened on `dir`; empty when cancelled.
  QString ExistingDirectory(QWidget *parent, const QString &caption, const QString &dir);

  // --- scripted mode (tests) ---
  void BeginScript(std::function<void(const QString &)> onUnexpected);
  void Expect(const Answer &a) { FScript.push_back(a); }
  void ExpectMessage(int button, const QString &expectText = QString()) {
    Expect(Answer{Message, button, true, {}, {}, expectText});
  }
  void ExpectChoice(int index, const QString &expectText = QString()) {
    Expect(Answer{Choice, index, true, {}, {}, expectText});
  }
  void ExpectInput(bool accepted, const QString &text, const QString &expectPrompt = QString()) {
    Expect(Answer{Input, Ok, accepted, text, {}, expectPrompt});
  }
  // Ends scripted mode; reports answers that were never asked for.
  void EndScript();
  bool Scripted() const { return FScripted; }
  const std::deque<Answer> &Pending() const { return FScript; }
  const std::vector<Asked> &Log() const { return FLog; }
  void ClearLog() { FLog.clear(); }

private:
  DialogService() = default;
  const Answer *next(Kind kind, const Asked &asked);

  bool FScripted = false;
  std::deque<Answer> FScript;
  std::vector<Asked> FLog;
  Answer FCurrent{};
  std::function<void(const QString &)> FOnUnexpected;
};
