#include "ui/app_title.h"

#include <QCoreApplication>
#include <QFileInfo>

QString applicationTitleFor(const QString& executablePath) {
  // Up to the first ".", not the last: "Reihe.Test.exe" is "Reihe".
  const QString name = QFileInfo(executablePath).baseName();
  if (name.isEmpty()) return name;
  return name.left(1) + name.mid(1).toLower();
}

QString applicationTitle() {
  static const QString title = applicationTitleFor(QCoreApplication::applicationFilePath());
  return title;
}
