#include "ui/application.h"

#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>

#include "series/run/errors.h"
#include "ui/message_boxes.h"

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationVersion(QStringLiteral(REIHE_VERSION));
  // The desktop entry's name: a Wayland compositor finds the window's icon by it.
  setDesktopFileName(QStringLiteral("de.gelvante.reihe"));
  if (loadQtTranslation(qtStrings_, QLocale::system())) installTranslator(&qtStrings_);
  // "MS Sans Serif" is what the window asks for; these are its closest free kin.
  QFont::insertSubstitutions("MS Sans Serif",
                             {"Microsoft Sans Serif", "Arial", "Liberation Sans", "DejaVu Sans"});
  QIcon icon;
  for (int size : {REIHE_ICON_SIZES}) {  // the sizes the build lists
    icon.addFile(QStringLiteral(":/icons/gelvante-reihe-%1.png").arg(size), QSize(size, size));
  }
  setWindowIcon(icon);
}

void Application::showUnhandled(const std::exception& error) {
  MessageBoxes::current().error(QString::fromStdString(series::errorBoxText(error.what())));
}

bool Application::notify(QObject* receiver, QEvent* event) {
  // The last line: an error escaping an event handler that was not connected
  // through guarded().
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    showUnhandled(error);
    return true;
  }
}

bool loadQtTranslation(QTranslator& translator, const QLocale& locale) {
  // The window speaks German; Qt's own strings join it where the user's language
  // is German too, and stay as they are elsewhere.
  if (locale.language() != QLocale::German) return false;
  return translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}
