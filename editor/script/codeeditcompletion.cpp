// The code editor's completion list and parameter hint: the panels, their
// placing over the source editor, and the keys, mouse and timer that drive them.
// What they show is worked out by the scanning functions of lang/completionscan.
#include <QBoxLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>

#include "codeeditsource.h"
#include "completionpanel.h"
#include "defs/parlist.h"
#include "parameterhint.h"
#include "platform/textcodec.h"
#include "tfrmcodeedit.h"

namespace {
// The list's width and height as designed, and the information panel's width.
constexpr int kListWidth = 449, kListHeight = 149, kInfoWidth = 260;
constexpr int kHintHeight = 17, kArrowWidth = 11, kPictureWidth = 800;

bool HasCommandModifier(Qt::KeyboardModifiers mods) {
  return mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// A key that types one word character ("[" typed with AltGr included).
bool IsWordKey(const QKeyEvent *e) {
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  const bool altGr = (mods & Qt::ControlModifier) && (mods & Qt::AltModifier);
  if (HasCommandModifier(mods) && !altGr) return false;
  return e->text().size() == 1 && IsWordChar(e->text()[0]);
}

// Shift, Ctrl, Alt and the like pressed alone: they type nothing and move nothing.
bool IsModifierKey(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
      return true;
    default:
      return false;
  }
}

void NoFocus(QWidget *w) {
  w->setFocusPolicy(Qt::NoFocus);
  for (QWidget *child : w->findChildren<QWidget *>()) child->setFocusPolicy(Qt::NoFocus);
}

const TFunctionCatalogue &EmptyCatalogue() {
  static const TFunctionCatalogue empty;
  return empty;
}
}  // namespace

void TfrmCodeEdit::CreateCompletionControls() {
  Panel2 = new QFrame(this);
  Panel2->setObjectName("Panel2");
  Panel2->setFrameShape(QFrame::Panel);
  Panel2->setFrameShadow(QFrame::Sunken);
  Panel2->resize(kListWidth, kListHeight);
  ListBox2 = new QListView(Panel2);
  ListBox2->setObjectName("ListBox2");
  ListBox2->setAccessibleName("Functions list");
  ListBox2->setFrameShape(QFrame::NoFrame);
  ListBox2->setUniformItemSizes(true);
  ListBox2->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListBox2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FCompletionModel = new TCompletionModel(this);
  ListBox2->setModel(FCompletionModel);
  FCompletionDelegate = new TCompletionDelegate(*FCompletionModel, this);
  FCompletionDelegate->Context = [this] { return CompletionContext; };
  ListBox2->setItemDelegate(FCompletionDelegate);
  auto *listLayout = new QVBoxLayout(Panel2);
  listLayout->setContentsMargins(1, 1, 1, 1);
  listLayout->addWidget(ListBox2);
  // The panels float over the editor and never take the focus from it: the
  // designer keeps typing while they show.
  NoFocus(Panel2);
  Panel2->hide();

  PanelInfo = new QFrame(this);
  PanelInfo->setObjectName("PanelInfo");
  PanelInfo->setFrameShape(QFrame::Box);
  PanelInfo->setAutoFillBackground(true);
  PanelInfo->setBackgroundRole(QPalette::ToolTipBase);
  PanelInfo->setForegroundRole(QPalette::ToolTipText);
  LabelInfo = new QLabel(PanelInfo);
  LabelInfo->setObjectName("LabelInfo");
  LabelInfo->setWordWrap(true);
  LabelInfo->setTextFormat(Qt::RichText);
  LabelInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelInfo->setForegroundRole(QPalette::ToolTipText);
  auto *infoLayout = new QVBoxLayout(PanelInfo);
  infoLayout->setContentsMargins(4, 3, 4, 3);
  infoLayout->addWidget(LabelInfo);
  NoFocus(PanelInfo);
  PanelInfo->hide();

  Panel6 = new QFrame(this);
  Panel6->setObjectName("Panel6");
  Panel6->setFrameShape(QFrame::Box);
  Panel6->setLineWidth(1);
  Panel6->setFixedHeight(kHintHeight);
  Panel6->setAutoFillBackground(true);
  Panel6->setBackgroundRole(QPalette::ToolTipBase);
  Panel6->setForegroundRole(QPalette::ToolTipText);
  QFont hintFont(QStringLiteral("Tahoma"));
  hintFont.setPointSize(8);
  Panel6->setFont(hintFont);
  Image1 = new QLabel(Panel6);
  Image1->setObjectName("Image1");
  Image1->setAccessibleName("Previous function of this name");
  Image2 = new QLabel(Panel6);
  Image2->setObjectName("Image2");
  Image2->setAccessibleName("Next function of this name");
  Image3 = new QLabel(Panel6);
  Image3->setObjectName("Image3");
  Image1->setFixedWidth(kArrowWidth);
  Image2->setFixedWidth(kArrowWidth);
  // The picture is as wide as any hint gets; the panel shows its written part.
  Image3->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  Image3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto *hint = new QHBoxLayout(Panel6);
  hint->setContentsMargins(1, 1, 1, 1);
  hint->setSpacing(0);
  hint->addWidget(Image1);
  hint->addWidget(Image3, 1);
  hint->addWidget(Image2);
  const int inner = kHintHeight - 2;
  const QColor back = Panel6->palette().color(QPalette::ToolTipBase);
  const QColor fore = Panel6->palette().color(QPalette::ToolTipText);
  Image1->setPixmap(HintArrow(false, kArrowWidth, inner, back, fore));
  Image2->setPixmap(HintArrow(true, kArrowWidth, inner, back, fore));
  {
    QPixmap picture(kPictureWidth, inner);
    picture.fill(back);
    Image3->setPixmap(picture);
  }
  Image1->installEventFilter(this);
  Image2->installEventFilter(this);
  NoFocus(Panel6);
  Panel6->hide();

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(400);
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, &TfrmCodeEdit::Timer1Timer);
  connect(ListBox2, &QListView::clicked, this, &TfrmCodeEdit::ListBox2Click);
  connect(ListBox2->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmCodeEdit::ListBox2Change);
}

const TFunctionCatalogue *TfrmCodeEdit::Catalogue() const {
  const TFunctionCatalogue *c = Links.Catalogue ? Links.Catalogue() : nullptr;
  return c ? c : &EmptyCatalogue();
}

TCodeScan TfrmCodeEdit::Scan() const { return TCodeScan(MemoEx1->Text(), MemoEx1->Tokenizer()); }

int TfrmCodeEdit::Caret() const { return MemoEx1->textCursor().position(); }

bool TfrmCodeEdit::IsCaretInCode() const { return ::IsCaretInCode(Scan(), Caret()); }

QRect TfrmCodeEdit::CaretRectIn(QWidget *host, int position) const {
  QTextCursor c(MemoEx1->document());
  c.setPosition(std::clamp(position, 0, MemoEx1->document()->characterCount() - 1));
  const QRect r = MemoEx1->cursorRect(c);
  // Through the screen, so that any parent will do: the editor's own window, a
  // panel of the main window, or one the main window gave the list.
  const QPoint topLeft = host->mapFromGlobal(MemoEx1->viewport()->mapToGlobal(r.topLeft()));
  return QRect(topLeft, r.size());
}

void TfrmCodeEdit::MoveCompletionInto(QWidget *host) {
  if (!host) return;
  HideCompletion();
  Panel2->setParent(host);
  PanelInfo->setParent(host);
  Panel2->hide();
  PanelInfo->hide();
}

// ------------------------------------------------------------------ the list

QStringList TfrmCodeEdit::CompletionLines() const {
  QStringList lines;
  for (const TCompletionItem &item : FCompletionModel->Items()) lines << item.Text(*Catalogue());
  return lines;
}

int TfrmCodeEdit::CompletionRow() const { return ListBox2->currentIndex().isValid() ? ListBox2->currentIndex().row() : -1; }

void TfrmCodeEdit::SelectCompletionRow(int row) {
  const int count = FCompletionModel->rowCount();
  if (count == 0) return;
  const QModelIndex index = FCompletionModel->index(std::clamp(row, 0, count - 1));
  ListBox2->setCurrentIndex(index);
  ListBox2->scrollTo(index);
}

void TfrmCodeEdit::FillCompletion(const QString &prefix, const std::string &context) {
  CompletionContext = context;
  const bool names = prefix.startsWith(QLatin1Char('@'));
  const TFunctionCatalogue *catalogue = Catalogue();
  FCompletionModel->SetItems(::FillCompletion(prefix, context, *catalogue, names ? NamesList() : QStringList()),
                             catalogue);
  // The list takes the colour and style of the word list it offers.
  const QTextCharFormat look = MemoEx1->Highlighter().WordListFormat(names ? 2 : 1);
  QPalette pal = ListBox2->palette();
  pal.setColor(QPalette::Text, look.foreground().color());
  ListBox2->setPalette(pal);
  QFont font = ListBox2->font();
  font.setBold(!names && look.fontWeight() >= QFont::Bold);
  ListBox2->setFont(font);
  if (FCompletionModel->rowCount() == 0) {
    // Nothing to offer: an empty panel would only swallow Enter.
    HideCompletion();
    return;
  }
  SelectCompletionRow(0);
}

void TfrmCodeEdit::ShowCompletion() {
  Timer1->stop();
  // Nothing can go into code shown read-only.
  if (IsReadOnly()) return;
  const QString text = MemoEx1->Text();
  const int caret = Caret();
  const QString word = WordBeforeCaret(text, caret);
  const int wordStart = caret - int(word.size());
  FillCompletion(word, ReceiverContext(Scan(), *Catalogue(), wordStart));
  if (FCompletionModel->rowCount() == 0) return;
  PlaceCompletion(wordStart);
  Panel2->raise();
  Panel2->show();
  PlaceInfoPanel();
}

void TfrmCodeEdit::PlaceCompletion(int wordStart) {
  QWidget *host = Panel2->parentWidget();
  if (!host) {
    // Never a window of its own: back into the editor's panel.
    Panel2->setParent(PanelMemoEx->parentWidget() ? PanelMemoEx->parentWidget() : this);
    host = Panel2->parentWidget();
  }
  // A short list gets a short panel, so that over the line it covers no more
  // of the code than it needs.
  const int frame = 2 * (Panel2->frameWidth() + 1);
  Panel2->resize(kListWidth,
                 std::min(kListHeight, FCompletionModel->rowCount() * TCompletionDelegate::ItemHeight + frame));
  // Under the word; above its line when the editor has no room below it.
  QTextCursor c(MemoEx1->document());
  c.setPosition(std::clamp(wordStart, 0, MemoEx1->document()->characterCount() - 1));
  const QRect inEditor = MemoEx1->cursorRect(c);
  const QRect line = CaretRectIn(host, wordStart);
  int x = line.left() - 2;
  int y = line.bottom() + 1 + 3;
  FListAbove = MemoEx1->viewport()->height() < Panel2->height() + inEditor.bottom() + 1 + 3;
  if (FListAbove) y = line.top() - 3 - Panel2->height();
  // Inside its parent, which clips it.
  if (host->width() >= Panel2->width()) x = std::clamp(x, 0, host->width() - Panel2->width());
  Panel2->move(x, y);
}

void TfrmCodeEdit::ShowCompletionOutsideStrings() {
  // Comments too: a "." typed in a remark offers nothing.
  if (IsCaretInCode()) ShowCompletion();
}

void TfrmCodeEdit::HideCompletion() {
  Panel2->hide();
  PanelInfo->hide();
}

void TfrmCodeEdit::AcceptCompletion(bool extend) {
  const int row = CompletionRow();
  if (FCompletionModel->rowCount() == 0 || row < 0) {
    HideCompletion();
    return;
  }
  const TCompletionItem &item = FCompletionModel->Items()[size_t(row)];
  const TCatalogueEntry *entry = FCompletionModel->EntryAt(row);
  const TCompletionEdit edit =
      CompletionInsertion(MemoEx1->Text(), Caret(), item.Text(*Catalogue()), entry, AddBrackets, extend);
  QTextCursor c = MemoEx1->textCursor();
  c.beginEditBlock();
  c.setPosition(edit.Start);
  c.setPosition(edit.End, QTextCursor::KeepAnchor);
  c.insertText(edit.Insert);
  c.endEditBlock();
  c.setPosition(edit.Caret);
  MemoEx1->setTextCursor(c);
  if (edit.ShowMembers) {
    ShowCompletionOutsideStrings();
    if (FCompletionModel->rowCount() == 0) HideCompletion();
    return;
  }
  HideCompletion();
  if (edit.ShowHint) ShowParameterHint();
}

QString TfrmCodeEdit::NameValue(const QString &atName) const {
  const std::string name = FromDisplay(atName.mid(1));
  for (TParList *list : {Links.ProjectNames ? Links.ProjectNames() : nullptr,
                         Links.GlobalNames ? Links.GlobalNames() : nullptr}) {
    if (!list) continue;
    const int i = list->IndexOfName(name);
    if (i >= 0) return ToDisplay(list->Par(i)->Value);
  }
  return QString();
}

void TfrmCodeEdit::PlaceInfoPanel() {
  QWidget *host = Panel2->parentWidget();
  const int row = CompletionRow();
  if (!Panel2->isVisible() || !host || row < 0) {
    PanelInfo->hide();
    return;
  }
  // It follows the list wherever the list was moved.
  if (PanelInfo->parentWidget() != host) PanelInfo->setParent(host);
  const TCompletionItem &item = FCompletionModel->Items()[size_t(row)];
  const QString html =
      CompletionInfoText(FCompletionModel->EntryAt(row), item.Name, item.IsName() ? NameValue(item.Name) : QString());
  if (html.isEmpty()) {
    PanelInfo->hide();
    return;
  }
  LabelInfo->setText(html);
  const QMargins m = PanelInfo->layout()->contentsMargins();
  const int frame = 2 * PanelInfo->frameWidth();
  const int labelWidth = kInfoWidth - m.left() - m.right() - frame;
  const int height = std::min(LabelInfo->heightForWidth(labelWidth) + m.top() + m.bottom() + frame, kListHeight);
  PanelInfo->resize(kInfoWidth, height);
  // Beside the list: on its right, or on its left where the right has no room;
  // in a narrow parent under the list or over it.
  int x = Panel2->geometry().right() + 3;
  // Level with the list's edge away from the line being typed.
  int y = FListAbove ? Panel2->geometry().bottom() + 1 - height : Panel2->y();
  if (x + kInfoWidth > host->width()) x = Panel2->x() - 2 - kInfoWidth;
  if (x < 0) {
    x = Panel2->x();
    y = Panel2->geometry().bottom() + 3;
    if (y + height > host->height()) y = Panel2->y() - 2 - height;
    if (y < 0) {
      PanelInfo->hide();
      return;
    }
  }
  PanelInfo->move(x, y);
  PanelInfo->raise();
  PanelInfo->show();
}

void TfrmCodeEdit::ListBox2Change() { PlaceInfoPanel(); }

void TfrmCodeEdit::ListBox2Click(const QModelIndex &index) {
  if (!index.isValid()) return;
  SelectCompletionRow(index.row());
  AcceptCompletion(true);
}

// ------------------------------------------------------------------ the hint

bool TfrmCodeEdit::ShowParameterHint() {
  if (MemoEx1->textCursor().hasSelection() || Panel2->isVisible()) {
    Panel6->hide();
    return false;
  }
  const int caret = Caret();
  FHint = ParameterHint(Scan(), *Catalogue(), caret, OverloadIndex, Panel6->isVisible());
  ArgumentIndex = FHint.ArgumentIndex;
  if (!FHint.Shown) {
    Panel6->hide();
    return false;
  }
  OverloadIndex = FHint.OverloadIndex;

  const int inner = Panel6->height() - 2 * Panel6->frameWidth();
  QPixmap picture(kPictureWidth, std::max(1, inner));
  const int written = PaintHintPicture(picture, Panel6->font(), Panel6->palette().color(QPalette::ToolTipBase),
                                       Panel6->palette().color(QPalette::ToolTipText), FHint.Text, FHint.BoldStart,
                                       FHint.BoldLength);
  Image3->setPixmap(picture);
  const bool arrows = FHint.Count > 1;
  Image1->setVisible(arrows);
  Image2->setVisible(arrows);
  Panel6->resize(written + 6 + 2 * Panel6->frameWidth() + (arrows ? 2 * kArrowWidth : 0), Panel6->height());

  QWidget *host = Panel6->parentWidget();
  if (!host) {
    Panel6->setParent(PanelMemoEx->parentWidget() ? PanelMemoEx->parentWidget() : this);
    host = Panel6->parentWidget();
  }
  // Above the caret's line, just right of the caret; it keeps its place while
  // the caret moves along one line.
  const QRect at = CaretRectIn(host, caret);
  const int top = at.top() - Panel6->height() + 3;
  const int left = at.left() + QFontMetrics(MemoEx1->font()).horizontalAdvance(QLatin1Char(' ')) + 5;
  if (!Panel6->isVisible() || top != FHintTop) {
    Panel6->move(left, top);
    FHintTop = top;
  }
  Panel6->raise();
  Panel6->show();
  return true;
}

void TfrmCodeEdit::StepOverload(int delta) {
  if (!Panel6->isVisible() || FHint.Count <= 1) return;
  OverloadIndex += delta;
  ShowParameterHint();
}

// ------------------------------------------------------------------ keys, mouse, timer

bool TfrmCodeEdit::MemoEx1KeyDown(QKeyEvent *e) {
  Timer1->stop();
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  const int key = e->key();
  // Stepping is taken only when there is something to step through.
  if (Panel6->isVisible() && mods == Qt::ControlModifier && (key == Qt::Key_Left || key == Qt::Key_Right) &&
      FHint.Count > 1) {
    StepOverload(key == Qt::Key_Left ? -1 : +1);
    return true;
  }
  if (Panel2->isVisible() && FCompletionModel->rowCount() == 0) HideCompletion();
  if (key == Qt::Key_Space && mods == Qt::ControlModifier) {
    // Also when the list is open already: at a typing pace the timer, or a ".",
    // has opened it before the keys arrive, and the designer still asks for it.
    if (IsCaretInCode()) ShowCompletion();
    else HideCompletion();
    SuppressNextChar = true;
  } else if (!Panel2->isVisible()) {
    if (key == Qt::Key_Space && mods == Qt::ShiftModifier) {
      // Without a call to hint at, Shift+Space types its blank.
      if (ShowParameterHint()) SuppressNextChar = true;
    } else if (key == Qt::Key_F1 && mods == Qt::ControlModifier) {
      ToolButton1Click();
      return true;
    } else if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
      if (Panel6->isVisible()) Panel6->hide();
      else close();
      return true;
    }
  } else {
    const int count = FCompletionModel->rowCount();
    const int row = CompletionRow();
    bool navigate = mods == Qt::NoModifier;
    int target = row;
    switch (navigate ? key : 0) {
      case Qt::Key_Home: target = 0; break;
      case Qt::Key_End: target = count - 1; break;
      case Qt::Key_Up: target = row - 1; break;
      case Qt::Key_Down: target = row + 1; break;
      case Qt::Key_PageUp: target = row - 10; break;
      case Qt::Key_PageDown: target = row + 10; break;
      default: navigate = false; break;
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (navigate) {
      SelectCompletionRow(std::clamp(target, 0, count - 1));
      SuppressNextChar = true;
    } else if (enter && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
      AcceptCompletion(mods == Qt::NoModifier);
      SuppressNextChar = true;
    } else if (key == Qt::Key_Backspace && mods == Qt::NoModifier) {
      const QString text = MemoEx1->Text();
      const int caret = Caret();
      if (caret <= 1 || text[caret - 1] == QLatin1Char('.') || text[caret - 1] == QLatin1Char(':')) HideCompletion();
    } else if (key == Qt::Key_Delete || IsModifierKey(key) || IsWordKey(e)) {
      // Delete and a modifier alone leave the list as it is; a word character
      // refilters it once it is in the text.
    } else {
      HideCompletion();
    }
  }
  // The character of a key handled here is not typed.
  if (SuppressNextChar) {
    SuppressNextChar = false;
    return true;
  }
  return false;
}

void TfrmCodeEdit::MemoEx1KeyPress(QKeyEvent *e) {
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  const bool wordKey = IsWordKey(e);
  if (Panel2->isVisible() && (wordKey || (e->key() == Qt::Key_Backspace && mods == Qt::NoModifier))) {
    // The word as it stands now, after the character went in or out.
    const QString word = WordBeforeCaret(MemoEx1->Text(), Caret());
    FillCompletion(word, CompletionContext);
    if (Panel2->isVisible()) {
      PlaceCompletion(Caret() - int(word.size()));
      PlaceInfoPanel();
    }
  }
  if (e->text().size() == 1 && !HasCommandModifier(mods)) {
    const QChar c = e->text()[0];
    if (c == QLatin1Char('.') || c == QLatin1Char(':')) {
      ShowCompletionOutsideStrings();
    } else if (c == QLatin1Char('(') || c == QLatin1Char(',')) {
      HideCompletion();
      ShowParameterHint();
    }
  }
  if (!Panel2->isVisible() && !Panel6->isVisible() && wordKey && Timer1->interval() > 0 && IsCaretInCode())
    Timer1->start();
}

void TfrmCodeEdit::MemoEx1KeyUp(QKeyEvent *) {
  if (Panel6->isVisible()) ShowParameterHint();
}

void TfrmCodeEdit::MemoEx1MouseDown() {
  Timer1->stop();
  HideCompletion();
  Panel6->hide();
}

void TfrmCodeEdit::MemoEx1Exit() {
  Timer1->stop();
  HideCompletion();
  Panel6->hide();
}

void TfrmCodeEdit::Timer1Timer() {
  // Typing elsewhere meanwhile: the list belongs to the editor's caret only.
  if (!MemoEx1->hasFocus()) return;
  ShowCompletion();
}
