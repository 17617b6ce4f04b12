/*
 * Implements the code editor's text widget: it sets up font, tab stops, scrolling and
 * highlighting, and hands out the text with plain line feeds so tokenizer positions match the
 * document. Keys pass through a fixed chain. First the owner's OnKeyDown may consume the key;
 * otherwise EditorKey applies the editor's shortcuts, auto indent and the brace rule before the
 * base widget, and OnKeyPressed runs last. Mouse presses and focus loss notify the owner before
 * the base handling.
 */
#include "codeeditsource.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>

namespace {
// The blanks and tabs that start a line.
QString Indentation(const QString &line) {
  // Counts leading blanks and tabs: a line of only whitespace comes back whole, an empty line as
  // an empty string.
  int n = 0;
  while (n < line.size() && (line[n] == QLatin1Char(' ') || line[n] == QLatin1Char('\t'))) ++n;
  return line.left(n);
}
}  // namespace

TSourceEdit::TSourceEdit(QWidget *parent) : TGuardedTextEdit(parent) {
  setObjectName("MemoEx1");
  // The highlighter is handed the member tokenizer that TokenAt and TokenAtCaret also use.
  FHighlighter = new TZQ7Highlighter(document(), FTokenizer);
  setFont(EditorFont());
  // Tab stop in pixels is TabSize spaces of the chosen font, so it must follow setFont; with an
  // 8-pixel space that is 16 pixels.
  setTabStopDistance(TabSize * QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')));
  document()->setDocumentMargin(2);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setMinimumSize(64, 64);
  setUndoRedoEnabled(true);
}

QFont TSourceEdit::EditorFont() {
  QFont f(QStringLiteral("Courier New"));
  f.setPointSize(10);
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  // QFontInfo reports the font actually matched; if that is not fixed pitch, the system's fixed
  // font is used at the same size.
  if (!QFontInfo(f).fixedPitch()) {
    f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(10);
  }
  return f;
}

QString TSourceEdit::Text() const {
  // Each separator is one character, replaced by one '\n', so positions in the returned text equal
  // document positions.
  QString text = document()->toRawText();
  for (QChar &c : text)
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
  return text;
}

TSyntaxToken TSourceEdit::TokenAt(int pos) const { return FTokenizer.TokenAt(Text(), pos); }

TSyntaxToken TSourceEdit::TokenAtCaret() const { return FTokenizer.TokenAtCaret(Text(), textCursor().position()); }

void TSourceEdit::SelectToken(const TSyntaxToken &token) {
  QTextCursor c = textCursor();
  c.setPosition(token.Start);
  // Anchor at the start and position at the end, so the caret lands after the token.
  c.setPosition(token.End(), QTextCursor::KeepAnchor);
  setTextCursor(c);
}

bool TSourceEdit::AutoIndentNewLine() {
  QTextCursor c = textCursor();
  const QString indent = Indentation(c.block().text());
  c.beginEditBlock();
  // Copies the whole current line's indentation onto the new line; one edit block so a single undo
  // removes the break and the indent.
  c.insertText(QStringLiteral("\n") + indent);
  c.endEditBlock();
  setTextCursor(c);
  return true;
}

bool TSourceEdit::OpenBlockRule() {
  QTextCursor c = textCursor();
  // Only with no selection and the caret at the line's end; otherwise the brace is typed plainly.
  if (c.hasSelection() || !c.atBlockEnd()) return false;
  const QString indent = Indentation(c.block().text());
  // One edit block, so a single undo takes back the brace, the caret line and
  // the closing brace together.
  c.beginEditBlock();
  // With a one-tab indent this inserts "{", a line of two tabs for the caret, then a line of one
  // tab and "}".
  c.insertText(QStringLiteral("{\n") + indent + QLatin1Char('\t'));
  const int caret = c.position();
  c.insertText(QStringLiteral("\n") + indent + QLatin1Char('}'));
  c.endEditBlock();
  // Puts the caret back on the inner line, between the braces.
  c.setPosition(caret);
  setTextCursor(c);
  return true;
}

void TSourceEdit::keyPressEvent(QKeyEvent *e) {
  // A hook that answers true ends the key here: neither EditorKey nor OnKeyPressed sees it.
  if (OnKeyDown && OnKeyDown(e)) return;
  EditorKey(e);
  if (OnKeyPressed) OnKeyPressed(e);
}

void TSourceEdit::keyReleaseEvent(QKeyEvent *e) {
  QPlainTextEdit::keyReleaseEvent(e);
  if (OnKeyUp) OnKeyUp(e);
}

void TSourceEdit::mousePressEvent(QMouseEvent *e) {
  if (OnMouseDown) OnMouseDown();
  QPlainTextEdit::mousePressEvent(e);
}

void TSourceEdit::focusOutEvent(QFocusEvent *e) {
  if (OnExit) OnExit();
  QPlainTextEdit::focusOutEvent(e);
}

void TSourceEdit::EditorKey(QKeyEvent *e) {
  // The keypad flag is dropped so keypad Enter and digits compare like the main keys.
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  // Alt+Backspace undoes and Ctrl+R redoes, through the document's own undo stack.
  if (e->key() == Qt::Key_Backspace && mods == Qt::AltModifier) {
    undo();
    return;
  }
  if (e->key() == Qt::Key_R && mods == Qt::ControlModifier) {
    redo();
    return;
  }
  // Shift+Enter too: the plain editor would put a soft line break into the code.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (mods & ~Qt::ShiftModifier) == 0 &&
      !isReadOnly()) {
    // Only plain or Shift modifiers reach here, so Ctrl+Enter falls through to the base editor.
    if (AutoIndentNewLine()) return;
  }
  if (e->text() == QLatin1String("{") && !isReadOnly()) {
    if (OpenBlockRule()) return;
  }
  TGuardedTextEdit::keyPressEvent(e);
}

void TSourceEdit::paintEvent(QPaintEvent *e) {
  QPlainTextEdit::paintEvent(e);
  // The caret stays visible when the focus is elsewhere, so the designer sees
  // where a name or a help lookup will act.
  if (!hasFocus() && isEnabled()) {
    QPainter p(viewport());
    // The caret is drawn as a filled rectangle in the text colour, since the widget draws no caret
    // without focus.
    p.fillRect(cursorRect(), palette().color(QPalette::Text));
  }
}
