/*
 * Lets the base style draw each element first and then paints marks over it, so the marks stay on
 * top. Focus marks depend on the option's state flag, while the radio circle's outline is drawn
 * whatever the state. The colours come from the option's own palette.
 */
#include "ClearStyle.h"

#include <QPainter>
#include <QStyleOption>

namespace {
// Takes the Active group whatever state the widget is in, so a mark does not fade when the window
// is inactive or the control disabled.
QColor markColour(const QStyleOption *option, QPalette::ColorRole role)
{
    return option->palette.color(QPalette::Active, role);
}
} // namespace

void ClearStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (!(option->state & State_HasFocus))
        return;
    if (element == CE_PushButton) {
        // A two-pixel ring three pixels inside the button's edge, filled rather than
        // stroked: four rectangles.
        const QRect ring = option->rect.adjusted(3, 3, -3, -3);
        const QColor colour = markColour(option, QPalette::ButtonText);
        painter->fillRect(QRect(ring.left(), ring.top(), ring.width(), 2), colour);
        // QRect::bottom() is the last row inside, so the strip starts one row above it: a button
        // 25 high has its ring on rows 3 to 21, and this fills 20 and 21.
        painter->fillRect(QRect(ring.left(), ring.bottom() - 1, ring.width(), 2), colour);
        painter->fillRect(QRect(ring.left(), ring.top(), 2, ring.height()), colour);
        painter->fillRect(QRect(ring.right() - 1, ring.top(), 2, ring.height()), colour);
    } else if (element == CE_RadioButton) {
        // A frame around the option's text, where desktops show a focused option.
        const QRect frame = subElementRect(SE_RadioButtonFocusRect, option, widget);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(markColour(option, QPalette::WindowText), 1));
        painter->setBrush(Qt::NoBrush);
        // A one-pixel pen draws one pixel beyond the rectangle's width and height, so both are cut
        // by one to stay inside the frame.
        painter->drawRect(frame.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

void ClearStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element == PE_IndicatorRadioButton) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(markColour(option, QPalette::WindowText), 1));
        painter->setBrush(Qt::NoBrush);
        // Half a pixel inward puts the line on pixel centres, so the stroke stays within the
        // indicator: 13 wide runs from 0.5 to 12.5.
        painter->drawEllipse(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
    }
}
