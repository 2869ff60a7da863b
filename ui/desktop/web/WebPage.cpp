#include "WebPage.h"

#include <QFontDatabase>

void addCarriedFonts()
{
    // Liberation Sans, the face every text of the window is set in (rules/DesignLook), in the
    // two weights the design uses.
    for (const char *file : {":/fonts/LiberationSans-Regular.ttf", ":/fonts/LiberationSans-Bold.ttf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));
}
