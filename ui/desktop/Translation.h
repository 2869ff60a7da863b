#pragma once

// Has Qt's own texts (the result box's context menu: Отменить, Копировать, Вставить …) in
// Russian, as the rest of the window, whatever the desktop's language: Qt's Russian
// translation is built into the program, which reads no files. Installed once, on first
// call: the context menu is the only place the window shows Qt's texts, so it is loaded
// when that menu is first asked for, not at every start.
void installQtRussian();
