#pragma once

#include <QString>

class QObject;

// Has Qt's own texts (the result box's context menu: Отменить, Копировать …; a scroll bar's:
// Прокрутить сюда, Вверх …) in Russian, as the rest of the window, whatever the desktop's
// language, from Qt's translations folder. Qt's texts show only in context menus, so the
// translation is loaded when the first one is asked for (a right click, the Menu key or
// Shift+F10), not at every start: until then an event filter sits on each object whose menu
// that can be, and on nothing else, and each goes once it has seen a menu asked for.
void installQtRussianOnFirstMenu(QObject *objectWithMenu);

// Installs Qt's Russian translation (qtbase_ru.qm, from qt6-translations-l10n) from `folder`,
// Qt's own translations folder where none is given; once it has been installed, at once.
// Where the file is missing or unreadable, Qt's English texts stay: false, and no failure.
bool installQtRussian(const QString &folder = QString());
