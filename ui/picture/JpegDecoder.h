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
// (QImage::Format_RGB32, one padding byte a pixel); on 8 bits or fewer it is 8-bit indexed
// through libjpeg's own colour quantisation to 236 colours, its palette libjpeg's colour map.
// A null image when the data is broken.
QImage decodeJpeg(const QByteArray &data, int displayDepth);

inline constexpr int QuantisedColours = 236;
