#pragma once

#include "Unit1Design.h"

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

// Height of a line of text in a font: the ascent and the descent, each rounded up.
int textHeight(const QFont &font);

QColor designColour(DesignColour colour, const QPalette &palette);
