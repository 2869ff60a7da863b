/*
 * Reduces an event name to lower-case parts without hyphens, so both spellings compare equal, then
 * matches class, kind and detail in turn.
 */
#include "ScreenReaderEvents.h"

#include <QStringList>

bool hearsFocusChanges(const QString &event)
{
    // The registry's spelling: classes, kinds and details in upper camel case.
    QStringList parts = event.toLower().remove(QLatin1Char('-')).split(QLatin1Char(':'));
    // A trailing colon leaves an empty last part, so "window:" becomes the bare class, and ":"
    // alone leaves nothing and is refused.
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    if (parts.isEmpty())
        return false;
    const QString kind = parts.value(1), detail = parts.value(2);
    if (parts.first() == QLatin1String("focus"))
        return true;
    if (parts.first() == QLatin1String("window"))
        return kind.isEmpty() || kind == QLatin1String("activate");
    if (parts.first() == QLatin1String("object"))
        return kind.isEmpty() ||
               (kind == QLatin1String("statechanged") &&
                (detail.isEmpty() || detail == QLatin1String("focused") || detail == QLatin1String("active")));
    return false;
}
