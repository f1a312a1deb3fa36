#include "ui/start_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace {

// A wrong command line is a usage error, as with reihe-cli: status 2, apart from
// the 1 of a missing graphical session.
constexpr int kUsageError = 2;

}  // namespace

StartOptions readStartOptions(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Die gelvante Reihe: Wann wird s = 1 + 1/2 + 1/3 + ... + 1/n größer als a?"));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  const QCommandLineOption stepByStep(
      QStringLiteral("step-by-step"),
      QStringLiteral("Schritt für Schritt rechnen: jeden Summanden einzeln addieren und jeden "
                     "Bericht zeigen (langsam, zum Zuschauen)."));
  parser.addOption(stepByStep);
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(parser.errorText()));
    std::exit(kUsageError);
  }
  if (parser.isSet(version)) parser.showVersion();
  if (parser.isSet(help)) parser.showHelp();
  return {parser.isSet(stepByStep) ? series::Pace::StepByStep : series::Pace::FastForward};
}
