#pragma once
#include <QPlainTextEdit>
#include <functional>

#include "lang/zq7tokenizer.h"
#include "platform/typedtext.h"
#include "zq7highlighter.h"

// The syntax-colouring source editor of the code editor: a plain text edit with
// the ZQ7Lang highlighter, a monospace font, tab size 2, auto indent and the
// "{" rule. Undo and redo are the document's; the owner follows
// undoAvailable/redoAvailable for its buttons.
class TSourceEdit : public TGuardedTextEdit {
  Q_OBJECT
public:
  explicit TSourceEdit(QWidget *parent = nullptr);

  TZQ7Tokenizer &Tokenizer() { return FTokenizer; }
  TZQ7Highlighter &Highlighter() { return *FHighlighter; }
  // Colours again after a word list changed.
  void Rehighlight() { FHighlighter->rehighlight(); }

  // Tab size in characters.
  static constexpr int TabSize = 2;
  // The text with its line breaks as "\n" and every other character as it
  // stands (toPlainText would turn non-breaking spaces into blanks).
  QString Text() const;
  // The syntax token at a 0-based position of the text, and at the caret (the
  // token of the character before it).
  TSyntaxToken TokenAt(int pos) const;
  TSyntaxToken TokenAtCaret() const;
  // Selects the text of a token.
  void SelectToken(const TSyntaxToken &token);

  // Key handling that runs before the editor's own (completion and the
  // window's keys); answering true consumes the key.
  std::function<bool(QKeyEvent *)> OnKeyDown;
  // Runs after the editor took a key that OnKeyDown left to it (its character,
  // if any, is in the text now).
  std::function<void(QKeyEvent *)> OnKeyPressed;
  std::function<void(QKeyEvent *)> OnKeyUp;
  // A mouse button pressed in the text, and the focus leaving the editor.
  std::function<void()> OnMouseDown;
  std::function<void()> OnExit;

  // "Courier New" 10 pt, or the closest monospace font the system has.
  static QFont EditorFont();

protected:
  void keyPressEvent(QKeyEvent *e) override;
  void keyReleaseEvent(QKeyEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;
  void paintEvent(QPaintEvent *e) override;

private:
  void EditorKey(QKeyEvent *e);
  bool AutoIndentNewLine();
  bool OpenBlockRule();

  TZQ7Tokenizer FTokenizer;
  TZQ7Highlighter *FHighlighter;
};
