#include "desktop/Platform.h"

#include "desktop/linux/DestroyedWindow.h"
#include "desktop/linux/DisplayChoice.h"
#include "desktop/linux/QuitSignals.h"

#include <QCoreApplication>

bool preparePlatform(const char *program)
{
    QuitSignals::install(); // first: a start that hangs inside Qt must still end on a quit signal
    return prepareDisplay(program);
}

void startWithApplication() { new QuitSignals(QCoreApplication::instance()); }

void watchWindow(QWidget *window) { endWhenDestroyedFromOutside(window); }
