#include "DesignLook.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPair>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

QString installedFace(const char *designFace)
{
    if (!std::strcmp(designFace, "Arial") || !std::strcmp(designFace, "MS Sans Serif"))
        return QStringLiteral(QUIZ_SANS_FACE);
    return QString::fromUtf8(designFace);
}

QFont designFont(const FontDesign &font, int pixelHeight)
{
    // Qt fonts are Unicode throughout, so the requested character set needs no setting:
    // Liberation Sans covers Cyrillic.
    QFont f(installedFace(font.face));
    f.setPixelSize(pixelHeight);
    f.setBold(font.bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    // Text is set without kerning or ligatures, as the design measured it; shaping stays on
    // only for the scripts that need it. And it is anti-aliased whatever the system's font
    // smoothing says: where it is off (a remote session, Wine by default), Qt on Windows draws
    // glyphs in black and white, and at 11 pixels the one-pixel stem of a capital I falls
    // between pixels and is lost («PC» for «PCI»). Where ClearType is on, Qt keeps it; on
    // Linux fontconfig anti-aliases already.
    f.setKerning(false);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferNoShaping | QFont::PreferAntialias));
    return f;
}

namespace {
quint16 bigEndian16(const QByteArray &table, int offset)
{
    return quint16((uchar(table.at(offset)) << 8) | uchar(table.at(offset + 1)));
}

// The ascent and descent of a face as its maker set them, per em: the OS/2 table's Windows
// ascent and descent, which are what a Windows text height is made of, and the same in every
// Liberation Sans. What the rasteriser reports instead differs between versions: FreeType
// rounds Liberation 2.1's metrics to the nearest pixel (the font asks for whole pixel sizes)
// and 1.07's outwards, a pixel or two apart. Empty where the face has no such table.
std::optional<QPair<qreal, qreal>> readPerEm(const QFont &font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
    if (os2.size() < 78 || raw.unitsPerEm() <= 0)
        return std::nullopt;
    return QPair<qreal, qreal>(bigEndian16(os2, 74) / raw.unitsPerEm(), bigEndian16(os2, 76) / raw.unitsPerEm());
}

// In fractional pixels at the font's size. Read once a face (a regular and a bold one here),
// whatever its sizes: groups and texts ask on every layout and paint.
QPair<qreal, qreal> designedAscentDescent(const QFont &font)
{
    static QHash<QString, std::optional<QPair<qreal, qreal>>> perEm;
    const QString face = font.family() + QLatin1Char('/') + QString::number(font.weight()) +
                         (font.italic() ? QLatin1String("/italic") : QLatin1String());
    auto it = perEm.constFind(face);
    if (it == perEm.constEnd())
        it = perEm.insert(face, readPerEm(font));
    if (!*it) {
        const QFontMetricsF metrics(font);
        return {metrics.ascent(), metrics.descent()};
    }
    const qreal pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    return {(*it)->first * pixels, (*it)->second * pixels};
}
} // namespace

int textAscent(const QFont &font) { return int(std::ceil(designedAscentDescent(font).first)); }

int textHeight(const QFont &font)
{
    const auto [ascent, descent] = designedAscentDescent(font);
    return int(std::ceil(ascent) + std::ceil(descent));
}

QColor designColour(DesignColour colour, const QPalette &palette)
{
    switch (colour) {
    case DesignColour::BtnFace:
        return palette.color(QPalette::Active, QPalette::Button);
    case DesignColour::Window:
        return palette.color(QPalette::Active, QPalette::Base);
    case DesignColour::White:
        return Qt::white;
    case DesignColour::None:
        // "No colour" for text has no Qt counterpart; ordinary text colour keeps it readable.
    case DesignColour::WindowText:
    case DesignColour::Default:
        break;
    }
    return palette.color(QPalette::Active, QPalette::WindowText);
}

QColor designedDesktopColour(DesignColour colour)
{
    // The standard light scheme, read through the same mapping as the desktop's own palette.
    QPalette designed;
    designed.setColor(QPalette::WindowText, Qt::black);
    designed.setColor(QPalette::Base, Qt::white);
    designed.setColor(QPalette::Button, QColor(0xf0, 0xf0, 0xf0));
    return designColour(colour, designed);
}

namespace {
double relativeLuminance(const QColor &colour)
{
    const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

bool isSystemColour(DesignColour colour) { return colour != DesignColour::White; }
} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableTextColour(DesignColour text, DesignColour background, const QPalette &palette)
{
    const QColor designed = designColour(text, palette);
    // The designed desktop's own colours were chosen together; measuring them would only
    // load the maths library's tables for nothing.
    if (!isSystemColour(text) || isSystemColour(background) || designed == designedDesktopColour(text))
        return designed;
    return contrastRatio(designed, designColour(background, palette)) < 4.5 ? designedDesktopColour(text) : designed;
}
