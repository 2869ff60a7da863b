#pragma once

#include <QProxyStyle>

// The desktop's own style, with what a student must be able to see drawn in the text colour,
// so that it stands out at least 3 to 1 (WCAG 2.2's measure for controls) on light and dark
// desktops alike:
// - the keyboard focus: a ring inside a focused push button, a frame around a focused
//   option's text (from the first frame on: the focus is on «Закрыть» at start);
// - the outline of a radio button's circle, which Fusion draws barely darker than the
//   background.
// The result box draws its own focus frame in the same colour (ResultBox).
class ClearStyle : public QProxyStyle
{
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};
