#pragma once

#include <QString>

// Has Qt's own texts (the result box's context menu: Отменить, Копировать …; a scroll bar's:
// Прокрутить сюда, Вверх …) in Russian, as the rest of the window, whatever the desktop's
// language, from Qt's translations folder. Qt's texts show only in context menus, so the
// translation is loaded when the
// first one anywhere in the application is asked for (a right click or the menu key), not at
// every start: from then on an application-wide event filter is gone again.
void installQtRussianOnFirstMenu();

// Installs Qt's Russian translation (qtbase_ru.qm, from qt6-translations-l10n) from `folder`,
// Qt's own translations folder where none is given; once it has been installed, at once.
// Where the file is missing or unreadable, Qt's English texts stay: false, and no failure.
bool installQtRussian(const QString &folder = QString());
