#include "functioncatalogue.h"

#include <QFile>
#include <algorithm>

#include "platform/dirlisting.h"
#include "platform/savefile.h"
#include "platform/textcodec.h"
#include "platform/textutil.h"

namespace {
constexpr std::string_view kClassSuffix = ".class.html";
constexpr std::string_view kAnchor = "<a name=";
constexpr std::string_view kFunctions = "functions.";
constexpr std::string_view kFunctionAnchor = "<a name=functions.";
constexpr std::string_view kReturns = "<b>Returns</b><ul>";
constexpr std::string_view kLinkOpener = "<a href=\"";
constexpr std::string_view kList = "<ul>";

// The text before the first "<", trimmed; empty when there is no "<" (the pages
// always close what they open, so a missing "<" means a broken fragment).
std::string beforeTag(std::string_view t) {
  const size_t lt = t.find('<');
  return lt == std::string_view::npos ? std::string() : TrimBlanks(t.substr(0, lt));
}

std::string returnText(std::string_view rest) {
  // Only a Returns section that another function anchor closes counts; this is
  // how the pages have always been read, so the last function of a page has none.
  // The marker is looked for before that anchor only: a page without Returns
  // sections would otherwise be scanned to its end once per function.
  const size_t b = rest.find(kFunctionAnchor);
  if (b == std::string_view::npos) return std::string();
  const size_t a = rest.substr(0, b).find(kReturns);
  if (a == std::string_view::npos) return std::string();
  std::string_view r = rest.substr(a + kReturns.size(), b - a - kReturns.size());
  const size_t link = r.find(kLinkOpener);
  const size_t close = r.find("</");
  if (link != std::string_view::npos && (close == std::string_view::npos || link < close)) {
    const std::string target = beforeTag(r.substr(link + kLinkOpener.size()));
    const size_t cls = target.find(kClassSuffix);
    if (cls != std::string::npos) return "#" + TrimBlanks(std::string_view(target).substr(0, cls));
    return target;
  }
  return beforeTag(r);
}

std::string paramText(std::string_view rest, const std::string &name) {
  const size_t ul = rest.find(kList);
  if (ul == std::string_view::npos) return std::string();
  std::string p = TrimBlanks(rest.substr(0, ul));
  // Drop the anchor's own "functions.<name>", then the shown name and the five
  // characters that close it ("</b> "), so that "(x, y)" is left.
  p.erase(0, std::min(p.size(), kFunctions.size() + name.size()));
  const size_t at = p.find(name);
  if (at != std::string::npos) p.erase(0, std::min(p.size(), at + name.size() + 5));
  if (!p.empty() && p[0] != '(') p.clear();
  return p;
}
// The description of a function: from the "<ul>" after its anchor to its
// Returns section, the end of that list or the next anchor, whichever is first.
std::string summaryText(std::string_view rest) {
  const size_t next = rest.find(kAnchor);
  const std::string_view section = rest.substr(0, next);
  const size_t ul = section.find(kList);
  if (ul == std::string_view::npos) return std::string();
  std::string_view d = section.substr(ul + kList.size());
  d = d.substr(0, std::min({d.find("<b>Returns</b>"), d.find("</ul>"), d.size()}));
  return TFunctionCatalogue::FirstSentence(d);
}
}  // namespace

std::string TFunctionCatalogue::FirstSentence(std::string_view html) {
  static const std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&apos;", '\''}, {"&nbsp;", ' '}};
  std::string out;
  bool blank = false;
  auto put = [&](char c) {
    if ((unsigned char)c <= ' ') {
      blank = !out.empty();
      return;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  };
  for (size_t i = 0; i < html.size(); ++i) {
    const char c = html[i];
    if (c == '<') {
      const size_t gt = html.find('>', i);
      if (gt == std::string_view::npos) break;
      // A tag separates words the way the page shows them.
      const std::string_view tag = html.substr(i + 1, gt - i - 1);
      if (tag.substr(0, 2) == "br" || tag.substr(0, 1) == "p" || tag.substr(0, 2) == "/p" || tag.substr(0, 2) == "li")
        put(' ');
      i = gt;
      continue;
    }
    if (c == '&') {
      bool decoded = false;
      for (const auto &[entity, ch] : kEntities)
        if (html.substr(i, entity.size()) == entity) {
          put(ch);
          i += entity.size() - 1;
          decoded = true;
          break;
        }
      if (decoded) continue;
    }
    put(c);
    // The sentence ends at ".", "!" or "?" followed by a blank or the end.
    if ((c == '.' || c == '!' || c == '?') && (i + 1 == html.size() || (unsigned char)html[i + 1] <= ' ' ||
                                               html[i + 1] == '<'))
      break;
  }
  return out;
}

QString TFunctionCatalogue::NormalizeFolder(const QString &folder) {
  QString f = folder;
  while (f.endsWith('/')) f.chop(1);
  return f + '/';
}

std::vector<TPageFunction> TFunctionCatalogue::ReadClassPage(std::string_view t) {
  std::vector<TPageFunction> out;
  size_t p;
  while ((p = t.find(kAnchor)) != std::string_view::npos) {
    t.remove_prefix(p + kAnchor.size());
    const size_t gt = t.find('>');
    if (gt == std::string_view::npos) continue;
    // " " and "(" end the name only before the ">".
    const std::string_view head = t.substr(0, gt);
    const std::string_view n = head.substr(0, head.find_first_of(" ("));
    if (n.empty() || n[0] == '#' || n.substr(0, kFunctions.size()) != kFunctions) continue;
    TPageFunction f;
    f.Name = std::string(n.substr(kFunctions.size()));
    f.Params = paramText(t, f.Name);
    f.Returns = returnText(t);
    f.Summary = summaryText(t);
    out.push_back(std::move(f));
  }
  return out;
}

void TFunctionCatalogue::Clear() {
  FPages.clear();
  FEntries.clear();
  FIndex.clear();
  FPosOfEntry.clear();
}

void TFunctionCatalogue::LoadCatalogue(const QString &folder) {
  FHelpFolder = NormalizeFolder(folder);
  Clear();
  const QString suffix = QString::fromLatin1(kClassSuffix.data(), qsizetype(kClassSuffix.size()));
  for (const DirEntry &e : FindEntries(FHelpFolder, "*" + suffix, 0)) {
    QFile f(FHelpFolder + e.name);
    if (!f.open(QIODevice::ReadOnly)) throw EFileError(FileErrorText("Cannot open file", f.fileName()));
    const QByteArray bytes = f.readAll();
    TCataloguePage page;
    page.ClassName = FileNameToBytes(e.name.left(e.name.size() - suffix.size()));
    const int pagePos = int(FPages.size());
    for (TPageFunction &fn : ReadClassPage(std::string_view(bytes.constData(), size_t(bytes.size())))) {
      TCatalogueEntry entry;
      entry.Number = int(FEntries.size()) + 1;
      entry.Name = std::move(fn.Name);
      entry.ClassName = page.ClassName;
      entry.Params = std::move(fn.Params);
      entry.Returns = std::move(fn.Returns);
      entry.Summary = std::move(fn.Summary);
      entry.PagePos = pagePos;
      entry.NodePos = int(page.Entries.size());
      page.Entries.push_back(int(FEntries.size()));
      FEntries.push_back(std::move(entry));
    }
    FPages.push_back(std::move(page));
  }
  FIndex.resize(FEntries.size());
  for (size_t i = 0; i < FIndex.size(); ++i) FIndex[i] = int(i);
  std::stable_sort(FIndex.begin(), FIndex.end(),
                   [this](int a, int b) { return CompareText(FEntries[size_t(a)].Name, FEntries[size_t(b)].Name) < 0; });
  FPosOfEntry.assign(FEntries.size(), -1);
  for (size_t i = 0; i < FIndex.size(); ++i) FPosOfEntry[size_t(FIndex[i])] = int(i);
}

int TFunctionCatalogue::IndexOf(std::string_view name) const {
  auto it = std::lower_bound(FIndex.begin(), FIndex.end(), name, [this](int e, std::string_view n) {
    return CompareText(FEntries[size_t(e)].Name, n) < 0;
  });
  if (it == FIndex.end() || CompareText(FEntries[size_t(*it)].Name, name) != 0) return -1;
  return int(it - FIndex.begin());
}

const TCatalogueEntry *TFunctionCatalogue::Find(std::string_view name) const {
  const int pos = IndexOf(name);
  return pos < 0 ? nullptr : &At(pos);
}

int TFunctionCatalogue::PositionOfNumber(int number) const {
  if (number < 1 || number > int(FPosOfEntry.size())) return -1;
  return FPosOfEntry[size_t(number - 1)];
}

int TFunctionCatalogue::NextOfSameName(int pos) const {
  if (pos < 0 || pos >= Count()) return -1;
  if (pos + 1 < Count() && SameText(At(pos + 1).Name, At(pos).Name)) return pos + 1;
  return IndexOf(At(pos).Name);
}

std::vector<std::string> TFunctionCatalogue::FunctionNames() const {
  std::vector<std::string> names;
  names.reserve(FIndex.size());
  for (int e : FIndex) names.push_back(FEntries[size_t(e)].Name);
  return names;
}
