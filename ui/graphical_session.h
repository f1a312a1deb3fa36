#pragma once
// Before the window system is opened: Qt ends a program that cannot open it with
// abort() (a core file, advice to reinstall). The program says in one line that it
// needs a graphical session instead, and ends with status 1.

// Whether the environment or the command line names a window system for Qt:
// QT_QPA_PLATFORM, -platform, DISPLAY or WAYLAND_DISPLAY.
bool graphicalSessionNamed(int argc, char** argv);

// Whether the command line asks for --help or --version, which need no window.
bool asksForHelpOrVersion(int argc, char** argv);

// Prints the line for a session that is not named; returns the exit status.
int reportNoGraphicalSession();

// While it lives, Qt's fatal failure to open the window system (a display named
// but not there, a platform Qt does not have) prints the program's line, which
// names the platform where the command line or QT_QPA_PLATFORM names one, and ends
// the program with status 1. Qt's other messages pass as before.
class WindowSystemFailureGuard {
 public:
  WindowSystemFailureGuard(int argc, char** argv);
  ~WindowSystemFailureGuard();
  WindowSystemFailureGuard(const WindowSystemFailureGuard&) = delete;
  WindowSystemFailureGuard& operator=(const WindowSystemFailureGuard&) = delete;
};
