#include "ui/graphical_session.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "terminal/locale_charset.h"

namespace {

constexpr int kNoSessionStatus = 1;
QtMessageHandler previousHandler = nullptr;
// The platform the command line or QT_QPA_PLATFORM names, and which of them: the
// message of a failure names it. Empty where only the display is named.
std::string namedPlatform;
std::string platformNamedBy;

bool setInEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// The value of -platform NAME (or --platform NAME), null where there is none.
const char* platformArgument(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
      return argv[i + 1];
  }
  return nullptr;
}

void sayOnStandardError(const std::string& line) {
  std::fputs(terminal::inLocaleCharset(line + "\n").c_str(), stderr);
  std::fflush(stderr);
}

// " (Qt's platforms here: offscreen, xcb, ...)" from Qt's message, where it lists them.
std::string availablePlatforms(const QString& qtMessage) {
  const QString listed = QStringLiteral("Available platform plugins are: ");
  const qsizetype from = qtMessage.indexOf(listed);
  if (from < 0) return {};
  QString platforms = qtMessage.mid(from + listed.size()).trimmed();
  if (platforms.endsWith(u'.')) platforms.chop(1);
  return " (Qt's platforms here: " + platforms.toStdString() + ")";
}

void endOnWindowSystemFailure(QtMsgType type, const QMessageLogContext& context,
                              const QString& message) {
  if (type != QtFatalMsg) {
    if (previousHandler) previousHandler(type, context, message);
    return;
  }
  if (namedPlatform.empty()) {
    sayOnStandardError(
        "Reihe: needs a graphical session; the display named in the environment cannot be "
        "opened");
  } else {
    sayOnStandardError("Reihe: the platform '" + namedPlatform + "' named by " + platformNamedBy +
                       " cannot be opened" + availablePlatforms(message));
  }
  std::_Exit(kNoSessionStatus);
}

}  // namespace

bool graphicalSessionNamed(int argc, char** argv) {
  return platformArgument(argc, argv) || setInEnvironment("QT_QPA_PLATFORM") ||
         setInEnvironment("DISPLAY") || setInEnvironment("WAYLAND_DISPLAY");
}

bool asksForHelpOrVersion(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    for (const char* option : {"-h", "--help", "--help-all", "-v", "--version"}) {
      if (std::strcmp(argv[i], option) == 0) return true;
    }
  }
  return false;
}

int reportNoGraphicalSession() {
  sayOnStandardError(
      "Reihe: needs a graphical session (X11 or Wayland); neither DISPLAY nor "
      "WAYLAND_DISPLAY is set");
  return kNoSessionStatus;
}

WindowSystemFailureGuard::WindowSystemFailureGuard(int argc, char** argv) {
  // As Qt takes it: the command line's before the environment's.
  if (const char* name = platformArgument(argc, argv)) {
    namedPlatform = name;
    platformNamedBy = "-platform";
  } else if (setInEnvironment("QT_QPA_PLATFORM")) {
    namedPlatform = std::getenv("QT_QPA_PLATFORM");
    platformNamedBy = "QT_QPA_PLATFORM";
  }
  previousHandler = qInstallMessageHandler(endOnWindowSystemFailure);
}

WindowSystemFailureGuard::~WindowSystemFailureGuard() {
  qInstallMessageHandler(previousHandler);
  previousHandler = nullptr;
}
