#pragma once
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <string>

// The one place where model bytes become widget text and back. The game reads
// its texts as bytes of one code page, chosen in the editor's configuration
// (Windows-1252 unless chosen otherwise); every widget decodes and encodes
// through it. A byte the code page does not define is shown as a private-use
// character and written back as the same byte (see TCodePage).
//
// Widgets that let the user edit a value should compare the edited text with
// ToDisplay(original) and keep the original bytes when nothing changed.

extern const QString DefaultCodePage;  // "Windows-1252"
// The code pages that can be chosen, in the order a list shows them.
QStringList CodePageNames();
// Makes `name` (or an alias of it, case ignored) the code page of every
// conversion. False, and nothing changes, for a name that is not offered.
bool SetCodePage(const QString &name);
QString CodePage();

QString ToDisplay(const std::string &bytes);
// Lenient encoding for lookups and messages: a character the code page lacks
// becomes "?". Text that is stored goes through EncodeTyped instead.
std::string FromDisplay(const QString &text);
// Offset of the first byte that is no character of the code page; npos when
// every byte is one.
size_t FirstInvalidByte(const std::string &bytes);

// Where typed text is stored: the text form ends every token with the byte AB,
// so that byte cannot occur there; the length-prefixed form holds any byte.
enum class TextForm { Delimited, Counted };
// Names (of parameters, events, elements) cannot hold line breaks either.
enum class TextRole { Value, Name };

// Whether text the designer typed can be stored; if not, *error (when given)
// names the first character that cannot, ready for a message box.
bool CheckStorableText(const QString &typed, TextRole role, TextForm form, QString *error = nullptr);
// The bytes to store for typed text, or false with *error as above.
bool EncodeTyped(const QString &typed, TextRole role, TextForm form, std::string &bytes, QString *error = nullptr);

// Thrown by StorableBytes; what() is the message in UTF-8.
class ETextNotStorable : public std::runtime_error {
public:
  explicit ETextNotStorable(const QString &message)
      : std::runtime_error(message.toStdString()), Message(message) {}
  QString Message;
};
// EncodeTyped for callers that report failures by exception.
std::string StorableBytes(const QString &typed, TextRole role, TextForm form);

// Names that are also file names on disk (maps, pictures, help pages): the
// model keeps them as bytes of the code page, the disk as the system's file
// name encoding (UTF-8 here).
QString FileNameFromBytes(const std::string &bytes);
std::string FileNameToBytes(const QString &name);
