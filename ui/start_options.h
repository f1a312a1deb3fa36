#pragma once
// What the program's command line chooses, after Qt has taken its own options.

#include <QStringList>

#include "series/run/series_run.h"

struct StartOptions {
  series::Pace pace = series::Pace::StepByStep;
  int threads = 0;  // --threads; 0: every core the process may use
};

// Reads the options; --help and --version print their text and end the program,
// as does a wrong command line (with status 2).
StartOptions readStartOptions(const QStringList& arguments);
