#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Arguments of one zq7tool command after option parsing. Options may stand
// before or after the positional arguments.
struct ToolArgs {
  QStringList positional;
  std::map<QString, QString> options;  // "--def" -> "FILE", "--binary" -> ""
  bool has(const QString &opt) const { return options.count(opt) != 0; }
  QString value(const QString &opt, const QString &def = QString()) const {
    auto it = options.find(opt);
    return it == options.end() ? def : it->second;
  }
};

// Thrown by a command for wrong arguments: one line on stderr, exit status 2.
struct ToolUsageError {
  QString message;
};
// Thrown for a failed read or write: one line naming the file, exit status 1.
struct ToolFailure {
  QString message;
};

struct ToolCommand {
  QString name;
  QString usage;                 // "tokens FILE [--binary]"
  QString summary;               // one line for the command list
  QStringList valueOptions;      // options that take a value ("--zoom")
  QStringList flagOptions;       // options without a value ("--binary")
  int minArgs = 0;
  int maxArgs = 0;
  std::function<int(const ToolArgs &)> run;
};

// Each cmd_*.cpp registers its commands with a static ToolCommandRegistrar.
class ToolCommands {
public:
  static std::vector<ToolCommand> &all();
  static const ToolCommand *find(const QString &name);
};

struct ToolCommandRegistrar {
  explicit ToolCommandRegistrar(ToolCommand c) { ToolCommands::all().push_back(std::move(c)); }
};

// Where zq7game.def is read from: --def FILE, else the kit's own copy (beside the
// program, or in the install's data folder).
QString ToolDefFile(const ToolArgs &args);

// --code-page NAME: makes NAME the code page of every conversion and has the
// JSON writer show texts through it. Unknown names are a usage error.
void ApplyCodePageOption(const ToolArgs &args);
// Whether --code-page was given.
bool ToolCodePageChosen();
// A data text for plain output: through the chosen code page, else as UTF-8
// when it is valid UTF-8 and byte for byte otherwise.
QString ToolText(const std::string &bytes);

// Writes text to stdout / stderr as UTF-8 bytes.
void ToolOut(const std::string &bytes);
void ToolErr(const QString &line);
