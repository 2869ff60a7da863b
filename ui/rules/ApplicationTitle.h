#pragma once

#include <QString>

// The application's own title, as the desktop shows it: the program file's name without
// its directory and without everything from the first dot on, the first character kept
// as it is and the rest in lower case.
QString applicationTitle(const QString &programPath);
