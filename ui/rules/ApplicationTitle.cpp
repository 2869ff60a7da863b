/*
 * Derives the title from the path text alone, without asking the file system.
 */
#include "ApplicationTitle.h"

QString applicationTitle(const QString &programPath)
{
    QString name = programPath.mid(programPath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    // A name such as ".quiz" is empty by now, and at(0) below needs a character.
    if (name.isEmpty())
        return name;
    // Keep a first character outside the basic plane whole.
    const qsizetype first = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(first) + name.mid(first).toLower();
}
