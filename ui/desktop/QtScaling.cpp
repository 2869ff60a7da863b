/*
 * Edits the process environment, so it must run before Qt reads these variables at start-up.
 */
#include "QtScaling.h"

#include <QByteArray>
#include <QtGlobal>

void neutraliseQtScaling()
{
    for (const char *name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                             "QT_SCALE_FACTOR_ROUNDING_POLICY"})
        qunsetenv(name);
    // Set to 0 instead of unset, as Qt 6 scales by default.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}
