#pragma once

#include <QApplication>
#include <QTranslator>
#include <exception>

class QLocale;

// The application object: an error that leaves an event handler is shown in the
// error box, and the program goes on with the next event. It carries the version,
// the desktop entry's name and, in a German locale, Qt's own strings in German.
class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

  // The error box for an error no handler caught.
  static void showUnhandled(const std::exception& error);

 private:
  QTranslator qtStrings_;
};

// Wraps an event handler for connect(): an error leaving it goes to the error box
// before control returns into Qt, whose own frames are built without exceptions
// and would leak or lose state if one unwound through them.
template <class Handler>
auto guarded(Handler handler) {
  return [handler](auto&&...) {
    try {
      handler();
    } catch (const std::exception& error) {
      Application::showUnhandled(error);
    }
  };
}

// Loads Qt's own strings (context menus, standard buttons) in German into
// `translator` where `locale` is German (Debian's qt6-translations-l10n); false
// where none are loaded.
bool loadQtTranslation(QTranslator& translator, const QLocale& locale);
