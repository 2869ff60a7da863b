#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Where the radio buttons of a group stand, relative to the group: one column below the
// caption, sharing what the caption leaves of the group's height.
QList<QRect> radioButtonRects(QSize groupSize, int textHeight, int count);
