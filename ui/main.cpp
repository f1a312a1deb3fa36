#include "ui/Unit1.h"
#include "ui/application.h"

int main(int argc, char** argv) {
  Application app(argc, argv);
  TForm1 form;
  Form1 = &form;
  form.show();
  const int status = app.exec();
  Form1 = nullptr;
  return status;
}
