#include "cli/signals.h"

#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace cli {
namespace {

volatile std::sig_atomic_t caught = 0;

extern "C" void noteSignal(int signal) { caught = signal; }

}  // namespace

void catchInterrupts() {
  for (const int signal : {SIGINT, SIGTERM}) {
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // The handler is reset at its first call: a second signal kills at once, also
    // out of a write blocked on a pipe that no one reads.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(signal, &action, nullptr);
  }
}

int caughtSignal() { return caught; }

void dieOf(int signal) {
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  _exit(128 + signal);  // not reached unless the signal is blocked
}

}  // namespace cli
