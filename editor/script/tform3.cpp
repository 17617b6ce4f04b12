/*
 * Implements the ZQ7Lang help window: a tree of classes and their functions built from the
 * catalogue, a search box, and a viewer showing class pages read from HTML files. Choosing a tree
 * node opens its class page, with the anchor "#functions.<name>" for a function. The viewer's
 * sourceChanged report sets FSource and calls RecordHistory, which appends to History, sets the
 * title and selects the matching node. Three flags keep these paths apart: Syncing stops selection
 * made by RecordHistory from reopening pages, FTreeChoice lets the tree path record its own entry,
 * and Recording is off while Back replays History.
 */
#include "tform3.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/registrystore.h"
#include "platform/textcodec.h"
#include "platform/textutil.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this file-scope function; the
// constructor calls it before any ":/help/" icon is loaded.
static void InitHelpResources() { Q_INIT_RESOURCE(help); }

namespace {
const QString kClassSuffix = QStringLiteral(".class.html");
const QString kTitleSuffix = QStringLiteral("- TARNVALE");
const QString kSection = QStringLiteral("zq7editor\\help");
constexpr int kDesignedWidth = 757;
constexpr int kDesignedHeight = 569;
constexpr int kTreeColumnWidth = 169;

// image picks a file from this list by position.
QIcon NodeIcon(int image) {
  static const char *const files[] = {":/help/class-empty.svg", ":/help/class.svg", ":/help/function.svg",
                                      ":/help/function-selected.svg"};
  return QIcon(QString::fromLatin1(files[image]));
}

// A function node shows image 2, and image 3 while it is selected.
QIcon FunctionIcon() {
  QIcon icon;
  for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active}) icon.addFile(":/help/function.svg", QSize(16, 16), mode);
  icon.addFile(":/help/function-selected.svg", QSize(16, 16), QIcon::Selected);
  return icon;
}

// Splits "file#anchor" at its first "#".
void SplitReference(const QString &reference, QString &file, QString &anchor) {
  // "Str.class.html#functions.Len" gives file "Str.class.html" and anchor "functions.Len"; without
  // "#" the anchor is empty.
  const qsizetype hash = reference.indexOf('#');
  file = hash < 0 ? reference : reference.left(hash);
  anchor = hash < 0 ? QString() : reference.mid(hash + 1);
}
}  // namespace

TForm3::TForm3(QWidget *parent) : QWidget(parent, Qt::Window) {
  InitHelpResources();
  setObjectName("TForm3");
  setWindowTitle("ZQ7Lang help");
  resize(kDesignedWidth, kDesignedHeight);

  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ToolBar1->setIconSize(QSize(16, 16));
  auto addButton = [this](const char *name, const QString &caption, const char *icon) {
    QAction *a = ToolBar1->addAction(QIcon(QString::fromLatin1(icon)), caption);
    a->setObjectName(name);
    // QKeySequence::mnemonic turns "&Back" into Alt+B; "Search" has no "&" and so gets no
    // shortcut.
    a->setShortcut(QKeySequence::mnemonic(caption));
    return a;
  };
  ToolButtonBack = addButton("ToolButtonBack", "&Back", ":/help/back.svg");
  ToolButtonTop = addButton("ToolButtonTop", "&Top", ":/help/top.svg");
  ToolButtonIndex = addButton("ToolButtonIndex", "&Index", ":/help/index.svg");
  ToolButtonClose = addButton("ToolButtonClose", "&Close", ":/help/close.svg");
  ToolButtonSearch = addButton("ToolButtonSearch", "Search", ":/help/search.svg");
  // The action stays hidden; Button1 and Return in Edit1 run the search.
  ToolButtonSearch->setVisible(false);
  outer->addWidget(ToolBar1);

  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName("Splitter1");
  Splitter1->setChildrenCollapsible(false);
  outer->addWidget(Splitter1, 1);

  auto *left = new QWidget(Splitter1);
  auto *leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->setSpacing(2);
  TreeView1 = new QTreeWidget(left);
  TreeView1->setObjectName("TreeView1");
  TreeView1->setHeaderHidden(true);
  TreeView1->setColumnCount(1);
  TreeView1->setRootIsDecorated(false);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
  TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  TreeView1->setAllColumnsShowFocus(true);
  TreeView1->setIndentation(14);
  TreeView1->setIconSize(QSize(16, 16));
  TreeView1->setUniformRowHeights(true);
  leftLayout->addWidget(TreeView1, 1);
  auto *searchRow = new QHBoxLayout();
  searchRow->setContentsMargins(2, 0, 2, 2);
  searchRow->setSpacing(2);
  Edit1 = new QLineEdit(left);
  Edit1->setObjectName("Edit1");
  Edit1->setPlaceholderText("Function name");
  Edit1->setClearButtonEnabled(true);
  Button1 = new QPushButton(QIcon(":/help/search.svg"), QString(), left);
  Button1->setObjectName("Button1");
  Button1->setToolTip("Find the function (again: its next class)");
  Button1->setDefault(true);
  searchRow->addWidget(Edit1, 1);
  searchRow->addWidget(Button1);
  leftLayout->addLayout(searchRow);
  // Cancel is never shown; Escape is routed to its click below, which closes the window.
  ButtonCancel = new QPushButton("Cancel", this);
  ButtonCancel->setObjectName("ButtonCancel");
  ButtonCancel->setVisible(false);

  auto *right = new QWidget(Splitter1);
  auto *rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->setSpacing(0);
  LabelTitle = new QLabel(right);
  LabelTitle->setObjectName("LabelTitle");
  LabelTitle->setAlignment(Qt::AlignCenter);
  QFont titleFont = LabelTitle->font();
  titleFont.setBold(true);
  titleFont.setPointSize(10);
  LabelTitle->setFont(titleFont);
  LabelTitle->setContentsMargins(4, 3, 4, 3);
  rightLayout->addWidget(LabelTitle);
  HTMLViewer1 = new QTextBrowser(right);
  HTMLViewer1->setObjectName("HTMLViewer1");
  QFont pageFont;
  pageFont.setFamilies({"Tahoma", "DejaVu Sans", "Sans Serif"});
  pageFont.setPointSize(10);
  HTMLViewer1->setFont(pageFont);
  HTMLViewer1->document()->setDefaultStyleSheet(
      "pre, code, tt { font-family: 'Courier New', 'DejaVu Sans Mono', monospace; }");
  HTMLViewer1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  HTMLViewer1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  HTMLViewer1->setOpenExternalLinks(true);
  HTMLViewer1->setBackgroundRole(QPalette::Base);
  // The filter sends typing in the page to the search box; see eventFilter.
  HTMLViewer1->installEventFilter(this);
  rightLayout->addWidget(HTMLViewer1, 1);

  Splitter1->addWidget(left);
  Splitter1->addWidget(right);
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  // 169 pixels go to the tree and the remaining 588 of the designed width to the page, which takes
  // all later stretch.
  Splitter1->setSizes({kTreeColumnWidth, kDesignedWidth - kTreeColumnWidth});

  connect(ToolButtonBack, &QAction::triggered, this, [this] { ToolButtonBackClick(); });
  connect(ToolButtonTop, &QAction::triggered, this, [this] { ToolButtonTopClick(); });
  connect(ToolButtonIndex, &QAction::triggered, this, [this] { ToolButtonIndexClick(); });
  connect(ToolButtonClose, &QAction::triggered, this, [this] { ToolButtonCloseClick(); });
  connect(ToolButtonSearch, &QAction::triggered, this, [this] { Button1Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Edit1, &QLineEdit::returnPressed, this, [this] { Button1Click(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { close(); });
  auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, ButtonCancel, &QPushButton::click);
  // RecordHistory sets Syncing while it moves the selection to match the shown page, so that
  // change does not open the page again.
  connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
    if (!Syncing) TreeView1Change(current);
  });
  connect(HTMLViewer1, &QTextBrowser::sourceChanged, this, [this](const QUrl &url) { ViewerSourceChanged(url); });

  // Saved geometry overrides the designed size set above.
  ReadGeometry(RegistryStore());
}

TForm3::~TForm3() {
  RegistryStore store;
  WriteGeometry(store);
}

void TForm3::ReadGeometry(const RegistryStore &store) {
  // Missing keys fall back to the designed 757 x 569 at (10, 10).
  const int w = store.ReadInteger(kSection, "width", kDesignedWidth);
  const int h = store.ReadInteger(kSection, "height", kDesignedHeight);
  const int l = store.ReadInteger(kSection, "left", 10);
  const int t = store.ReadInteger(kSection, "top", 10);
  resize(w, h);
  move(l, t);
}

void TForm3::WriteGeometry(RegistryStore &store) const {
  store.WriteInteger(kSection, "height", height());
  store.WriteInteger(kSection, "width", width());
  store.WriteInteger(kSection, "left", pos().x());
  store.WriteInteger(kSection, "top", pos().y());
}

void TForm3::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  // Only hides the program asks for, such as close(), store the geometry; spontaneous ones from
  // the window system are skipped.
  if (!event->spontaneous()) {
    RegistryStore store;
    WriteGeometry(store);
  }
}

// ---------------------------------------------------------------- catalogue

void TForm3::LoadCatalogue(const QString &folder) {
  // Updates are off and signals blocked while rebuilding, so clearing and filling fire no
  // currentItemChanged that would open pages. If loading throws, updates come back on before the
  // exception propagates; the blocker releases itself as the stack unwinds.
  TreeView1->setUpdatesEnabled(false);
  const QSignalBlocker block(TreeView1);
  TreeView1->clear();
  try {
    FCatalogue.LoadCatalogue(folder);
  } catch (...) {
    TreeView1->setUpdatesEnabled(true);
    throw;
  }
  // One shared icon of each kind, however many nodes.
  const QIcon classIcons[2] = {NodeIcon(ImgClassEmpty), NodeIcon(ImgClass)};
  const QIcon functionIcon = FunctionIcon();
  for (const TCataloguePage &page : FCatalogue.Pages()) {
    // Each page goes before the ones read earlier, so the tree lists the pages
    // in the reverse of the listing order.
    auto *classNode = new QTreeWidgetItem();
    classNode->setText(0, FileNameFromBytes(page.ClassName));
    // EntryRole 0 marks a class node; function nodes carry their entry number, and NodeOfEntry
    // accepts only numbers from 1 up, so TreeView1Change and Button1Click tell the two apart by
    // number > 0.
    classNode->setData(0, EntryRole, 0);
    // classIcons is indexed by this image value.
    const int image = page.HasFunctions() ? ImgClass : ImgClassEmpty;
    classNode->setData(0, ImageRole, image);
    classNode->setData(0, SelectedImageRole, image);
    classNode->setIcon(0, classIcons[image]);
    for (int e : page.Entries) {
      const TCatalogueEntry &entry = FCatalogue.Entries()[size_t(e)];
      auto *fn = new QTreeWidgetItem(classNode);
      fn->setText(0, ToDisplay(entry.Name));
      fn->setData(0, EntryRole, entry.Number);
      fn->setData(0, ImageRole, ImgFunction);
      fn->setData(0, SelectedImageRole, ImgFunctionSelected);
      fn->setIcon(0, functionIcon);
      // Params are appended as stored, so they carry their own brackets, and empty ones show "()";
      // a leading "#" of the return type is dropped: Name "Len", Params "(s)", Returns "#int" give
      // "Len(s): int".
      QString tip = ToDisplay(entry.Name) + ToDisplay(entry.Params.empty() ? std::string("()") : entry.Params);
      if (!entry.Returns.empty())
        tip += ": " + ToDisplay(entry.Returns[0] == '#' ? entry.Returns.substr(1) : entry.Returns);
      fn->setToolTip(0, tip);
    }
    TreeView1->insertTopLevelItem(0, classNode);
  }
  TreeView1->setUpdatesEnabled(true);
}

QTreeWidgetItem *TForm3::NodeOfEntry(int number) const {
  if (number < 1 || number > int(FCatalogue.Entries().size())) return nullptr;
  const TCatalogueEntry &e = FCatalogue.EntryByNumber(number);
  // The tree holds the pages reversed.
  const int top = TreeView1->topLevelItemCount() - 1 - e.PagePos;
  QTreeWidgetItem *classNode = TreeView1->topLevelItem(top);
  return classNode ? classNode->child(e.NodePos) : nullptr;
}

// ---------------------------------------------------------------- viewer

QString TForm3::CurrentFile() const { return FSource.isLocalFile() ? FSource.toLocalFile() : QString(); }

void TForm3::OpenPage(const QString &reference) {
  QString file, anchor;
  SplitReference(reference, file, anchor);
  const QString absolute = QFileInfo(file).absoluteFilePath();
  const QString absoluteReference = reference.contains('#') ? absolute + '#' + anchor : absolute;
  // CurrentFile carries no fragment, so only a reference without "#" can match here; the page
  // already shown is then scrolled to the top rather than reloaded.
  if (!CurrentFile().isEmpty() && CurrentFile() == absoluteReference) {
    HTMLViewer1->verticalScrollBar()->setValue(0);
    return;
  }
  if (!QFileInfo(absolute).isFile()) {
    // A missing page would leave the old one standing as if it were the answer.
    FSource.clear();
    // FSource is cleared first, so CurrentFile is empty and RecordHistory stores nothing for this
    // page.
    HTMLViewer1->setHtml("<h3>Help page not found</h3><p>" + absolute.toHtmlEscaped() + "</p>");
    LabelTitle->setText(QString());
    return;
  }
  QUrl url = QUrl::fromLocalFile(absolute);
  if (!anchor.isEmpty()) url.setFragment(anchor);
  HTMLViewer1->setSource(url);
}

void TForm3::HighlightAnchor(const QString &reference) {
  const qsizetype hash = reference.indexOf('#');
  const QString anchor = hash < 0 ? QString() : reference.mid(hash + 1);
  QTextCursor cursor = HTMLViewer1->textCursor();
  if (anchor.isEmpty()) {
    cursor.clearSelection();
    HTMLViewer1->setTextCursor(cursor);
    return;
  }
  QFile page(CurrentFile());
  if (!page.open(QIODevice::ReadOnly)) return;
  const QByteArray source = page.readAll();
  const std::string anchorBytes = FromDisplay(anchor);
  // Nothing is marked unless the raw bytes of the current page file hold "<a name=" followed
  // directly by the anchor.
  if (!source.contains(QByteArray("<a name=") + QByteArray::fromStdString(anchorBytes))) return;
  // Anchor "functions.Len" gives member "Len", so the selection covers 3 characters from the
  // anchor's position.
  const qsizetype dot = anchor.indexOf('.');
  const QString member = dot < 0 ? QString() : anchor.mid(dot + 1);

  // The document keeps no source positions; the anchor's name sits on the first
  // character shown after it.
  int position = -1;
  for (QTextBlock b = HTMLViewer1->document()->begin(); b.isValid() && position < 0; b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (f.isValid() && f.charFormat().anchorNames().contains(anchor)) {
        position = f.position();
        break;
      }
    }
  }
  if (position < 0) return;
  // Marking the name must not scroll: "&Top" marks it again after scrolling up.
  const int v = HTMLViewer1->verticalScrollBar()->value();
  cursor.setPosition(position);
  // The end is kept below characterCount(), which counts the document's closing separator.
  cursor.setPosition(std::min(position + int(member.size()), HTMLViewer1->document()->characterCount() - 1),
                     QTextCursor::KeepAnchor);
  HTMLViewer1->setTextCursor(cursor);
  HTMLViewer1->verticalScrollBar()->setValue(v);
}

void TForm3::ViewerSourceChanged(const QUrl &url) {
  // The viewer reports the new address before its source() follows.
  FSource = url;
  // A page opened from the tree is recorded by TreeView1Change with LastFunctionAnchor instead.
  if (!FTreeChoice) RecordHistory(true);
}

void TForm3::RecordHistory(bool fromViewer) {
  const QString file = CurrentFile();
  QString entry = file;
  if (!file.isEmpty()) {
    // From the viewer the URL fragment is used; from the tree or Top it is LastFunctionAnchor, the
    // last function chosen in the tree, whatever anchor the page was opened with.
    if (fromViewer) {
      const QString fragment = FSource.fragment();
      if (!fragment.isEmpty()) entry += '#' + fragment;
    } else {
      entry += LastFunctionAnchor;
    }
  }
  // An entry is stored only when a local file is shown and Recording is on.
  if (!entry.isEmpty() && Recording) History.append(entry);

  QString anchor, member;
  const qsizetype hash = entry.indexOf('#');
  if (hash >= 0) {
    anchor = entry.mid(hash + 1);
    const qsizetype dot = anchor.indexOf('.');
    if (dot >= 0) member = anchor.mid(dot + 1);
  }

  QString title = HTMLViewer1->documentTitle();
  const qsizetype cut = title.indexOf(kTitleSuffix);
  // The title shown is documentTitle cut before kTitleSuffix.
  if (cut >= 0) title = title.left(cut);
  LabelTitle->setText(title);

  QTreeWidgetItem *select = nullptr;
  const QString fileName = QFileInfo(file).fileName();
  const qsizetype suffix = fileName.indexOf(kClassSuffix);
  // Only files named "<class>.class.html" select a node; the class is found by comparing top-level
  // texts with the part before the suffix, and without a member the class node itself is selected.
  if (suffix >= 0) {
    const QString className = fileName.left(suffix);
    QTreeWidgetItem *classNode = nullptr;
    for (int i = 0; i < TreeView1->topLevelItemCount() && !classNode; ++i)
      if (TreeView1->topLevelItem(i)->text(0) == className) classNode = TreeView1->topLevelItem(i);
    if (classNode) {
      select = classNode;
      if (!member.isEmpty() && classNode->childCount() > 0) {
        // The page's own functions come first in tree order; past them the search
        // goes on through the classes below, so a member the page lacks still
        // finds a function of that name.
        for (QTreeWidgetItemIterator it(classNode->child(0)); *it; ++it) {
          if ((*it)->text(0) == member) {
            HighlightAnchor('#' + anchor);
            select = *it;
            break;
          }
        }
      }
    }
  }
  Syncing = true;
  if (select) {
    TreeView1->setCurrentItem(select);
    TreeView1->scrollToItem(select);
  } else {
    // When nothing matches, the tree is left with no current item.
    TreeView1->clearSelection();
    TreeView1->setCurrentItem(nullptr);
  }
  Syncing = false;
}

// ---------------------------------------------------------------- tree and buttons

void TForm3::TreeView1Change(QTreeWidgetItem *node) {
  // A null node arrives when the current item is cleared.
  if (!node) return;
  const int number = node->data(0, EntryRole).toInt();
  const QString folder = HelpFolder();
  if (number > 0) {
    const TCatalogueEntry &e = FCatalogue.EntryByNumber(number);
    LastFunctionAnchor = "#functions." + ToDisplay(e.Name);
    // FTreeChoice is set only around OpenPage, so the viewer report it causes is not recorded;
    // RecordHistory(false) then records file plus LastFunctionAnchor and marks the function.
    FTreeChoice = true;
    OpenPage(folder + FileNameFromBytes(e.ClassName) + kClassSuffix + LastFunctionAnchor);
    FTreeChoice = false;
    RecordHistory(false);
  } else {
    // A class node opens its page without an anchor, and its history entry comes from the viewer
    // report.
    node->setExpanded(true);
    OpenPage(folder + node->text(0) + kClassSuffix);
  }
}

void TForm3::SelectNode(QTreeWidgetItem *node) {
  if (!node) return;
  if (TreeView1->currentItem() == node) {
    // Choosing the selected node again still opens its page.
    TreeView1Change(node);
  } else {
    TreeView1->setCurrentItem(node);
  }
  TreeView1->scrollToItem(node);
}

void TForm3::SelectIndexPosition(int pos) {
  // Positions outside the catalogue, including -1 from a failed IndexOf, are ignored.
  if (pos < 0 || pos >= FCatalogue.Count()) return;
  SelectNode(NodeOfEntry(FCatalogue.At(pos).Number));
}

void TForm3::ShowHelpFor(const QString &word) {
  const int pos = FCatalogue.IndexOf(FromDisplay(word));
  // A word not in the catalogue opens the index page instead; either way the window is shown,
  // raised and activated.
  if (pos >= 0) {
    Edit1->setText(word);
    SelectIndexPosition(pos);
  } else {
    OpenPage(HelpFolder() + "index.html");
  }
  show();
  raise();
  activateWindow();
}

void TForm3::Button1Click() {
  const std::string text = FromDisplay(Edit1->text().trimmed());
  QTreeWidgetItem *node = TreeView1->currentItem();
  // The current node counts only while it is also selected.
  if (node && !node->isSelected()) node = nullptr;
  // A first search, or one for a different name, selects the first catalogue match. Repeating it
  // on the selected function steps to the next entry of the same name, which is how "again"
  // reaches the next class.
  if (!node || !SameText(FromDisplay(node->text(0)), text)) {
    SelectIndexPosition(FCatalogue.IndexOf(text));
    return;
  }
  const int number = node->data(0, EntryRole).toInt();
  if (number <= 0) return;  // a class of that name
  SelectIndexPosition(FCatalogue.NextOfSameName(FCatalogue.PositionOfNumber(number)));
}

void TForm3::ToolButtonBackClick() {
  // History [A, B, C] opens B with its anchor marked and leaves [A, B]; with one entry there is
  // nowhere to go back to.
  if (History.size() <= 1) return;
  // Recording is off while B opens, so the viewer's report of it is not appended again.
  Recording = false;
  Syncing = false;
  const QString reference = History.at(History.size() - 2);
  OpenPage(reference);
  HighlightAnchor(reference);
  History.removeLast();
  Recording = true;
}

void TForm3::ToolButtonTopClick() {
  HTMLViewer1->verticalScrollBar()->setValue(0);
  // Top stores a history entry with LastFunctionAnchor and marks that function again without
  // scrolling away from the top.
  RecordHistory(false);
}

void TForm3::ToolButtonIndexClick() { OpenPage(HelpFolder() + "index.html"); }

void TForm3::ToolButtonCloseClick() { close(); }

bool TForm3::eventFilter(QObject *watched, QEvent *event) {
  if (watched == HTMLViewer1 && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    // Any key press in the page moves focus to the search box, so later keys go there directly.
    Edit1->setFocus(Qt::ShortcutFocusReason);
    // Typing in the page starts a search with what was typed; other keys still
    // act on the page (scrolling, copying) on their way to the search box.
    const QString text = key->text();
    if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      // Typing "p" in the page replaces the box's text with "p".
      Edit1->selectAll();
      Edit1->insert(text);
      return true;
    }
    return false;
  }
  return QWidget::eventFilter(watched, event);
}
