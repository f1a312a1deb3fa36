#pragma once

#include <QString>

// The title of an executable: its file name without the directory, cut at the first
// ".", every character after the first in lower case ("/x/RECHNER.EXE" -> "Rechner").
QString applicationTitleFor(const QString& executablePath);

// The title of this program, the caption of every box.
QString applicationTitle();
