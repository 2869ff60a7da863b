#pragma once

// Has Qt's own texts (the result box's context menu: Отменить, Копировать …; a scroll bar's:
// Прокрутить сюда, Вверх …) in Russian, as the rest of the window, whatever the desktop's
// language. Qt's texts show only in context menus, so the translation is loaded when the
// first one anywhere in the application is asked for (a right click or the menu key), not at
// every start: from then on an application-wide event filter is gone again.
void installQtRussianOnFirstMenu();

// Installs the translation now, once.
void installQtRussian();
