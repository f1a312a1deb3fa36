#include "ui/start_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "series/engine/worker_threads.h"
#include "terminal/locale_charset.h"

namespace {

// A wrong command line is a usage error, as with reihe-cli: status 2, apart from
// the 1 of a missing graphical session.
constexpr int kUsageError = 2;

// Writes `text` in the terminal's charset.
void print(std::FILE* stream, const QString& text) {
  std::fputs(terminal::inLocaleCharset(text.toStdString()).c_str(), stream);
}

// The message, the synopsis and where the rest is, as reihe-cli says it.
[[noreturn]] void usageError(const QCommandLineParser& parser, const QString& message) {
  const QString name = QCoreApplication::applicationName();
  const QString help = parser.helpText();
  print(stderr, QStringLiteral("%1: %2\n%3\nTry '%1 --help' for the options.\n")
                    .arg(name, message, help.left(help.indexOf(u'\n'))));
  std::exit(kUsageError);
}

[[noreturn]] void printAndExit(const QString& text) {
  print(stdout, text);
  std::exit(EXIT_SUCCESS);
}

// --help-all: the help with Qt's own options (-platform, ...), a text only Qt
// writes, in UTF-8 and then ending the program. It goes into memory (in the C
// library, stdout may be set to another stream) and on exit to standard output in
// the terminal's charset.
std::FILE* terminalOutput = nullptr;
char* caught = nullptr;
std::size_t caughtSize = 0;

[[noreturn]] void printHelpAll(QCommandLineParser& parser, const QStringList& arguments) {
  terminalOutput = stdout;
  stdout = open_memstream(&caught, &caughtSize);
  if (!stdout) stdout = terminalOutput;
  std::atexit([] {
    if (stdout == terminalOutput) return;
    std::fflush(stdout);
    std::fputs(terminal::inLocaleCharset({caught, caughtSize}).c_str(), terminalOutput);
    std::fflush(terminalOutput);
  });
  parser.process(arguments);  // prints it and ends the program
  std::exit(EXIT_SUCCESS);
}

// The number of --threads, read as reihe-cli reads it: digits alone, 1 to the
// most a run takes.
int readThreads(const QCommandLineParser& parser, const QString& text) {
  const bool digits = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
    return c >= u'0' && c <= u'9';
  });
  if (!digits) {
    usageError(parser, QStringLiteral("--threads needs a whole number, not '%1'").arg(text));
  }
  bool fits = false;
  const qulonglong threads = text.toULongLong(&fits);
  if (threads == 0 && fits) {
    usageError(parser,
               QStringLiteral("--threads needs a whole number of at least 1, not '%1'").arg(text));
  }
  if (!fits || threads > static_cast<qulonglong>(series::kMostWorkerThreads)) {
    usageError(parser, QStringLiteral("--threads %1 is too many: at most %2")
                           .arg(text)
                           .arg(series::kMostWorkerThreads));
  }
  return static_cast<int>(threads);
}

}  // namespace

StartOptions readStartOptions(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Die gelvante Reihe: Wann wird s = 1 + 1/2 + 1/3 + ... + 1/n größer als a?"));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  const QCommandLineOption fast(
      QStringLiteral("fast"),
      QStringLiteral("Sofort berechnen: das genaue Ergebnis derselben Arithmetik, exakt "
                     "vorausberechnet, ohne die Glieder einzeln zu addieren; die Zeit ist die "
                     "der Rechnung, nicht die des Addierens."));
  const QCommandLineOption stepByStep(
      QStringLiteral("step-by-step"),
      QStringLiteral("Schritt für Schritt rechnen, jedes Glied einzeln addiert (so ohne Option)."));
  const QCommandLineOption threads(
      QStringLiteral("threads"),
      QStringLiteral("Die Glieder auf N Threads verteilt addieren (ohne Option: einer je Kern, "
                     "den das Programm nutzen darf); die Zahlen sind für jedes N dieselben."),
      QStringLiteral("N"));
  parser.addOption(fast);
  parser.addOption(stepByStep);
  parser.addOption(threads);
  if (!parser.parse(arguments)) usageError(parser, parser.errorText());
  if (parser.isSet(version)) {
    printAndExit(QCoreApplication::applicationName() + u' ' +
                 QCoreApplication::applicationVersion() + u'\n');
  }
  if (parser.isSet(help)) printAndExit(parser.helpText());
  if (parser.isSet(QStringLiteral("help-all"))) printHelpAll(parser, arguments);
  if (!parser.positionalArguments().isEmpty()) {
    usageError(parser, QStringLiteral("unexpected argument '%1': a is typed into the window")
                           .arg(parser.positionalArguments().first()));
  }
  if (parser.isSet(fast) && parser.isSet(stepByStep)) {
    usageError(parser, QStringLiteral("--fast and --step-by-step exclude each other"));
  }
  return {parser.isSet(fast) ? series::Pace::FastForward : series::Pace::StepByStep,
          parser.isSet(threads) ? readThreads(parser, parser.value(threads)) : 0};
}
