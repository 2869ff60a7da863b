#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// The picture's JPEG data decoded with libjpeg-turbo. Broken data never ends the process:
// libjpeg's errors return here, and any input it had to complain about gives no picture.

struct JpegHeader {
    QSize size;
    int colourSpace = 0; // libjpeg's J_COLOR_SPACE of the data
    bool isValid() const { return !size.isEmpty(); }
};

// Reads only the header: the picture's size and colour space.
JpegHeader readJpegHeader(const QByteArray &data);

// Decodes at full size with the best-quality settings (accurate integer DCT, fancy
// upsampling). On a display of more than 8 bits per pixel the result has 24-bit colour
// (QImage::Format_RGB888, three bytes a pixel); on 8 bits or fewer it is 8-bit indexed
// through libjpeg's own colour quantisation to 236 colours, its palette libjpeg's colour map.
// A null image when the data is broken.
//
// visible, when not empty, is the part of the picture that is ever shown, from its top-left
// corner: the 24-bit path then decodes only those columns and rows (at most the picture's),
// pixel for pixel as the full decode would, and damage beyond the last visible row goes
// unnoticed. The 8-bit path always decodes all of it: its colour map is built from every pixel.
QImage decodeJpeg(const QByteArray &data, int displayDepth, QSize visible = QSize());

inline constexpr int QuantisedColours = 236;
