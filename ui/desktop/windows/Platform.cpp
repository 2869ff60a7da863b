#include "desktop/Platform.h"

#include "desktop/QtScaling.h"
#include "desktop/windows/SessionEnd.h"

bool preparePlatform(const char *)
{
    neutraliseQtScaling(); // Windows has one display and one platform: nothing to choose
    return true;
}

void startWithApplication() { endWithTheSession(); }

void watchWindow(QWidget *) {} // no other program destroys a window on Windows
