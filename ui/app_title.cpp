#include "ui/app_title.h"

#include <QCoreApplication>
#include <QFileInfo>

QString applicationTitleFor(const QString& executablePath) {
  QString name = QFileInfo(executablePath).fileName();
  name.truncate(name.indexOf('.') < 0 ? name.size() : name.indexOf('.'));
  if (name.isEmpty()) return name;
  return name.left(1) + name.mid(1).toLower();
}

QString applicationTitle() {
  static const QString title = applicationTitleFor(QCoreApplication::applicationFilePath());
  return title;
}
