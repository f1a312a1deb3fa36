#include "ui/graphical_session.h"

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kNoSessionStatus = 1;
QtMessageHandler previousHandler = nullptr;

bool setInEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

void endOnWindowSystemFailure(QtMsgType type, const QMessageLogContext& context,
                              const QString& message) {
  if (type != QtFatalMsg) {
    if (previousHandler) previousHandler(type, context, message);
    return;
  }
  std::fputs(
      "Reihe: needs a graphical session; the display named in the environment "
      "cannot be opened\n",
      stderr);
  std::fflush(stderr);
  std::_Exit(kNoSessionStatus);
}

}  // namespace

bool graphicalSessionNamed(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
      return true;
  }
  return setInEnvironment("QT_QPA_PLATFORM") || setInEnvironment("DISPLAY") ||
         setInEnvironment("WAYLAND_DISPLAY");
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
  std::fputs(
      "Reihe: needs a graphical session (X11 or Wayland); neither DISPLAY nor "
      "WAYLAND_DISPLAY is set\n",
      stderr);
  return kNoSessionStatus;
}

WindowSystemFailureGuard::WindowSystemFailureGuard() {
  previousHandler = qInstallMessageHandler(endOnWindowSystemFailure);
}

WindowSystemFailureGuard::~WindowSystemFailureGuard() {
  qInstallMessageHandler(previousHandler);
  previousHandler = nullptr;
}
