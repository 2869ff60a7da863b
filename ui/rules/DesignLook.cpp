#include "DesignLook.h"

#include <QFontMetricsF>

#include <cmath>
#include <cstring>

QString installedFace(const char *designFace)
{
    if (!std::strcmp(designFace, "Arial") || !std::strcmp(designFace, "MS Sans Serif"))
        return QStringLiteral("Liberation Sans");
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
    // only for the scripts that need it.
    f.setKerning(false);
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

int textHeight(const QFont &font)
{
    const QFontMetricsF metrics(font);
    return int(std::ceil(metrics.ascent()) + std::ceil(metrics.descent()));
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
