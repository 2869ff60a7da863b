#pragma once

#include <QRect>

// a * b / c rounded to the nearest whole number, halves away from zero.
int mulDiv(int a, int b, int c);

// Height of the window's default font at a screen density: the designed height times
// the density over the designed density, rounded.
int defaultFontPixels(int designPixels, int dpi, int designDpi);

// How the layout follows the default font: when its text height differs from the designed
// one, positions, sizes and the controls' own font heights scale by their ratio.
class LayoutScale
{
public:
    LayoutScale() = default;
    LayoutScale(int textHeight, int designTextHeight);

    bool isIdentity() const { return m_num == m_den; }
    int operator()(int value) const;
    QRect operator()(const QRect &rect) const;

private:
    int m_num = 1;
    int m_den = 1;
};

// The layout's scale on a screen of `dpi`: at the designed density none, whatever the text
// height of the font that stands in for the designed one; elsewhere the text height of the
// default font (at its density-scaled size) over the designed text height.
LayoutScale layoutScaleAt(int dpi, int designDpi, int textHeight, int designTextHeight);
