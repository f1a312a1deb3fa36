#include <optional>

#include "ui/Unit1.h"
#include "ui/application.h"
#include "ui/graphical_session.h"
#include "ui/start_options.h"

int main(int argc, char** argv) {
  if (!graphicalSessionNamed(argc, argv)) {
    if (!asksForHelpOrVersion(argc, argv)) return reportNoGraphicalSession();
    qputenv("QT_QPA_PLATFORM", "offscreen");  // the text is printed, no window opened
  }
  std::optional<WindowSystemFailureGuard> guard(std::in_place, argc, argv);
  Application app(argc, argv);
  guard.reset();
  const StartOptions options = readStartOptions(QCoreApplication::arguments());
  TForm1 form;
  form.setPace(options.pace);
  if (options.threads > 0) form.setThreads(options.threads);
  Form1 = &form;
  form.show();
  const int status = app.exec();
  Form1 = nullptr;
  return status;
}
