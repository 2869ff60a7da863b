#pragma once

#include "rules/DesignTypes.h"

#include <QColor>
#include <QFont>
#include <QPalette>

// The face that draws a designed face name here. Both are metric-compatible stand-ins
// chosen on purpose rather than left to fontconfig: Liberation Sans for Arial, and also
// for "MS Sans Serif", whose 11-pixel text height (13) and widths it matches closely.
QString installedFace(const char *designFace);

// A font of the design: a character height in pixels, hinted fully so that text extents
// are whole pixels as on the designer's screen.
QFont designFont(const FontDesign &font, int pixelHeight);

// Height of a line of text in a font: the font's designed ascent and descent at its pixel
// size, each rounded up, as Windows measures text; the same for every version of a font.
int textHeight(const QFont &font);
// The first of the two: where the baseline of a line of text lies below its top.
int textAscent(const QFont &font);

QColor designColour(DesignColour colour, const QPalette &palette);

// The colour a system colour has on the desktop the window was designed on (the standard
// light scheme): black text, white fields, light grey dialogs.
QColor designedDesktopColour(DesignColour colour);

// The contrast ratio of two colours as WCAG 2 measures it, from 1 (the same) to 21.
double contrastRatio(const QColor &a, const QColor &b);

// The text colour to draw with. Where text in a system colour stands on a fixed background
// (window text on pure white, say, under a dark theme whose text is light) and the two would
// be unreadable, below 4.5 to 1, the text takes the colour its system colour has on the
// designed desktop; otherwise the designed colour as the palette gives it.
QColor readableTextColour(DesignColour text, DesignColour background, const QPalette &palette);
