#pragma once
#include <QString>
#include <QStringList>

namespace launcher {

// Where the launcher looks for a Java runtime and how it turns the player's options
// into the game's command line. Folders here use "/" and, once checked, end with it.
namespace JavaDetect {

inline constexpr const char *GameArchive = "zq7.jar";
inline constexpr const char *JavaProgram = "java";
// Under a chosen Java folder (which ends with a separator).
inline constexpr const char *JavaExeUnderPath = "bin/java";
// Under an installed runtime's home folder (which does not).
inline constexpr const char *JavaExeUnderHome = "/bin/java";
inline constexpr const char *JavaHomeVariable = "JAVAHOME";
inline constexpr const char *ArgumentPrefix = "-jar zq7.jar ";
inline constexpr const char *NoSoundOption = "NOSOUND ";
inline constexpr const char *FullScreenOption = "FULLSCREEN ";
inline constexpr const char *DebugOption = "DEBUG ";

// The two families of installed runtimes, looked at in this order.
enum class JavaFamily { DevelopmentKit, RuntimeEnvironment };

// Root folder of the installed runtimes: $TARNVALE_JVM_ROOT or /usr/lib/jvm.
QString JvmRoot();

// Home folders of the runtimes of one family under `root`, in name order ignoring
// case; only those that hold bin/java. A missing root gives nothing.
QStringList InstalledJavaHomes(const QString &root, JavaFamily family);

// The Java folder of an executable path: its folder without the trailing
// separator and without a last "/bin" (any letter case).
QString JavaFolderOfExecutable(const QString &executable);

// The runtime that would open the game archive: the `java` program on PATH with its
// links resolved, as a Java folder. Empty when the archive is not in `folder` or no
// java is on PATH.
QString AssociatedJavaFolder(const QString &folder);

// Adds a non-empty candidate unless the list already holds exactly that text.
void AddCandidate(QStringList &candidates, const QString &candidate);

// "NOSOUND ", "FULLSCREEN ", "DEBUG " in that fixed order, for the ticked options.
QString OptionsText(bool noSound, bool fullScreen, bool debug);
// "-jar zq7.jar " followed by the options text.
QString Arguments(bool noSound, bool fullScreen, bool debug);
// The Java executable of a chosen Java folder.
QString JavaExecutable(const QString &javaPath);

// The command line as the player sees it: the executable in double quotes, a blank,
// the arguments.
QString DisplayCommandLine(const QString &executable, const QString &arguments);
// The same command for /bin/sh -c. The Java folder is typed by the player, so the
// executable is single-quoted: no character of it can change what the shell runs.
// The arguments are our own fixed words.
QString ShellCommandLine(const QString &executable, const QString &arguments);
// `text` as one shell word in single quotes ("'" written as '\'').
QString ShellQuote(const QString &text);

}  // namespace JavaDetect

}  // namespace launcher
