#include "ScreenReaderEvents.h"

bool hearsFocusChanges(const QString &event)
{
    const QString e = event.toLower().remove(QLatin1Char('-'));
    return e.startsWith(QLatin1String("window:")) || e.startsWith(QLatin1String("focus:")) ||
           e == QLatin1String("object:") || e.startsWith(QLatin1String("object:statechanged"));
}
