/*
 * Holds one process-wide code page behind a mutex and converts model bytes to widget text and back
 * through it. Current() creates the default page lazily and hands out a shared pointer, so a
 * conversion under way keeps its table when SetCodePage swaps pages. EncodeTyped is the strict
 * path: it encodes one code point at a time and builds a message for the first one that cannot be
 * stored. CheckStorableText and StorableBytes wrap it to check only or to throw.
 */
#include "textcodec.h"

#include <memory>
#include <mutex>

#include "codepage.h"

const QString DefaultCodePage = QStringLiteral("Windows-1252");

namespace {

// The byte that ends every token in the delimited text form.
constexpr unsigned char kTokenEnd = 0xAB;

// Helper threads may draw names while the configuration changes the code
// page: they keep the table they started with.
std::mutex gLock;
std::shared_ptr<const TCodePage> gCodePage;

// The lock covers only the pointer copy; the conversion runs outside it.
std::shared_ptr<const TCodePage> Current() {
  std::lock_guard<std::mutex> lock(gLock);
  if (!gCodePage) gCodePage = std::make_shared<const TCodePage>(DefaultCodePage);
  return gCodePage;
}

QString HexBytes(const std::string &bytes) {
  QStringList out;
  for (char b : bytes) out << QStringLiteral("%1").arg(unsigned((unsigned char)b), 2, 16, QLatin1Char('0')).toUpper();
  return out.join(QLatin1Char(' '));
}

// An escape code point is reported as its raw byte, c minus EscapeBase; other characters are shown
// with their code point in at least four hex digits.
QString Quoted(char32_t c) {
  if (TCodePage::IsEscape(c))
    return QStringLiteral("byte ") + QString::number(unsigned(c - TCodePage::EscapeBase), 16).toUpper().rightJustified(2, QLatin1Char('0'));
  return QStringLiteral("character \"%1\" (U+%2)")
      .arg(QString::fromUcs4(&c, 1), QString::number(unsigned(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

}  // namespace

QStringList CodePageNames() { return TCodePage::Names(); }

bool SetCodePage(const QString &name) {
  const QString canonical = TCodePage::Canonical(name);
  if (canonical.isEmpty()) return false;
  // The page is built before locking, so the lock is held only for the swap.
  auto page = std::make_shared<const TCodePage>(canonical);
  std::lock_guard<std::mutex> lock(gLock);
  gCodePage = std::move(page);
  return true;
}

QString CodePage() { return Current()->Name(); }

QString ToDisplay(const std::string &bytes) { return Current()->Decode(bytes); }

std::string FromDisplay(const QString &text) { return Current()->Encode(text); }

size_t FirstInvalidByte(const std::string &bytes) { return Current()->FirstInvalid(bytes); }

bool EncodeTyped(const QString &typed, TextRole role, TextForm form, std::string &bytes, QString *error) {
  // One snapshot of the page serves the whole text, so a concurrent change cannot mix two pages in
  // one result.
  const auto page = Current();
  std::string out;
  out.reserve(size_t(typed.size()));
  QString problem;
  ForEachCodePoint(typed, [&](char32_t c, qsizetype) {
    // After the first problem, the remaining code points are skipped, so the message names the
    // first.
    if (!problem.isEmpty()) return;
    if (role == TextRole::Name && (c == '\n' || c == '\r')) {
      problem = QStringLiteral("A name cannot hold a line break.");
      return;
    }
    // Only this character's bytes are then searched for the end byte.
    const size_t start = out.size();
    if (!page->EncodeChar(c, out)) {
      problem = QStringLiteral("The %1 cannot be stored: the code page %2 of the game's texts has no such character.")
                    .arg(Quoted(c), page->Name());
      return;
    }
    if (form == TextForm::Delimited && out.find(char(kTokenEnd), start) != std::string::npos) {
      const std::string one = out.substr(start);
      // An escape code point for byte AB gives the short message; a character the page writes with
      // AB among its bytes names those bytes.
      if (TCodePage::IsEscape(c))
        problem = QStringLiteral("The byte AB cannot be stored here: it ends every text in these data files.");
      else
        problem = QStringLiteral("The %1 cannot be stored here: the code page %2 writes it as %3, and the byte AB "
                                 "ends every text in these data files.")
                      .arg(Quoted(c), page->Name(),
                           (one.size() == 1 ? QStringLiteral("the byte ") : QStringLiteral("the bytes ")) + HexBytes(one));
    }
  });
  if (!problem.isEmpty()) {
    if (error) *error = problem;
    return false;
  }
  // `bytes` is replaced only on success.
  bytes = std::move(out);
  return true;
}

bool CheckStorableText(const QString &typed, TextRole role, TextForm form, QString *error) {
  std::string ignored;
  return EncodeTyped(typed, role, form, ignored, error);
}

std::string StorableBytes(const QString &typed, TextRole role, TextForm form) {
  std::string bytes;
  QString error;
  // The exception carries the message EncodeTyped built.
  if (!EncodeTyped(typed, role, form, bytes, &error)) throw ETextNotStorable(error);
  return bytes;
}

QString FileNameFromBytes(const std::string &bytes) { return ToDisplay(bytes); }

std::string FileNameToBytes(const QString &name) { return FromDisplay(name); }
