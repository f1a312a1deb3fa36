#include "ui/start_options.h"

#include <QCommandLineParser>

StartOptions readStartOptions(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Die gelvante Reihe: Wann wird s = 1 + 1/2 + 1/3 + ... + 1/n größer als a?"));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption stepByStep(
      QStringLiteral("step-by-step"),
      QStringLiteral("Schritt für Schritt rechnen: jeden Summanden einzeln addieren und jeden "
                     "Bericht zeigen (langsam, zum Zuschauen)."));
  parser.addOption(stepByStep);
  parser.process(arguments);
  return {parser.isSet(stepByStep) ? series::Pace::StepByStep : series::Pace::FastForward};
}
