/*
 * Scales font heights and layout in whole numbers, with mulDiv doing the rounding wherever the
 * ratio is not one to one.
 */
#include "DensityScaling.h"

#include <cstdint>

int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return 0;
    const std::int64_t product = std::int64_t(a) * b;
    const std::int64_t half = (c > 0 ? c : -c) / 2;
    const bool negative = (product < 0) != (c < 0);
    // Rounding works on the magnitude so both signs behave alike: -5 * 1 / 2 gives (5 + 1) / 2 =
    // 3, then -3.
    const std::int64_t magnitude = ((product < 0 ? -product : product) + half) / (c > 0 ? c : -c);
    return int(negative ? -magnitude : magnitude);
}

int defaultFontPixels(int designPixels, int dpi, int designDpi)
{
    return dpi == designDpi ? designPixels : mulDiv(designPixels, dpi, designDpi);
}

LayoutScale::LayoutScale(int textHeight, int designTextHeight) : m_num(textHeight), m_den(designTextHeight) {}

int LayoutScale::operator()(int value) const { return isIdentity() ? value : mulDiv(value, m_num, m_den); }

QRect LayoutScale::operator()(const QRect &rect) const
{
    // Width and height scale by themselves, not from scaled edges, so equal sizes stay equal at
    // any position.
    return QRect((*this)(rect.left()), (*this)(rect.top()), (*this)(rect.width()), (*this)(rect.height()));
}

LayoutScale layoutScaleAt(int dpi, int designDpi, int textHeight, int designTextHeight)
{
    return dpi == designDpi ? LayoutScale() : LayoutScale(textHeight, designTextHeight);
}
