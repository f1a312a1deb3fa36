#pragma once
// SIGINT and SIGTERM end a run between whole lines: the handler only notes the
// signal; the run stops at its next report, the whole lines are written out, and
// the program then dies of the signal, so the shell reports 128 + its number.

namespace cli {

// Catches SIGINT and SIGTERM, unless they were ignored on entry (a background job).
// A second one of them kills at once.
void catchInterrupts();

// The signal caught so far, 0 for none.
int caughtSignal();

// Dies of `signal` with its default action.
[[noreturn]] void dieOf(int signal);

}  // namespace cli
