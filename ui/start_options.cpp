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
  const QCommandLineOption fast(
      QStringLiteral("fast"),
      QStringLiteral("Sofort berechnen: das genaue Ergebnis derselben Arithmetik, exakt "
                     "vorausberechnet, ohne die Glieder einzeln zu addieren; die Zeit ist die "
                     "der Rechnung, nicht die des Addierens."));
  // The default since the run became step by step again; still taken.
  const QCommandLineOption stepByStep(
      QStringLiteral("step-by-step"),
      QStringLiteral("Schritt für Schritt rechnen, jedes Glied einzeln addiert (so ohne Option)."));
  parser.addOption(fast);
  parser.addOption(stepByStep);
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(parser.errorText()));
    std::exit(kUsageError);
  }
  if (parser.isSet(version)) parser.showVersion();
  if (parser.isSet(help)) parser.showHelp();
  if (parser.isSet(fast) && parser.isSet(stepByStep)) {
    std::fprintf(stderr, "%s: --fast and --step-by-step exclude each other\n",
                 qPrintable(QCoreApplication::applicationName()));
    std::exit(kUsageError);
  }
  return {parser.isSet(fast) ? series::Pace::FastForward : series::Pace::StepByStep};
}
