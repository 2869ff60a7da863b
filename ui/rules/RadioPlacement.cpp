/*
 * Divides the height left under a caption into equal rows.
 */
#include "RadioPlacement.h"

QList<QRect> radioButtonRects(QSize groupSize, int textHeight, int count)
{
    QList<QRect> rects;
    if (count <= 0)
        return rects;
    const int available = groupSize.height() - textHeight - 5;
    const int height = available / count;
    const int width = groupSize.width() - 10;
    // Half the division's remainder goes above: 82 pixels for 4 rows give 20 each, starting one
    // pixel lower.
    int top = textHeight + 1 + (available % count) / 2;
    for (int i = 0; i < count; ++i, top += height)
        rects.append(QRect(8, top, width, height));
    return rects;
}
