// libFuzzer target: any bytes given to the picture decoder, at both display depths and with
// a visible part cut from them, must come back as a picture or as no picture, never as a
// crash, a hang or a leak; and a cut decode must be the full decode's pixels, byte for byte.
#include "picture/JpegDecoder.h"
#include "reference_decode.h"

#include <cstddef>
#include <cstdint>

namespace {

// The picture's top-left corner that the input's last two bytes choose: 1/256 to all of it
// each way. Those bytes lie past the end marker of a well-formed picture, so the fuzzer can
// change the cut without changing the picture.
QSize visiblePart(const uint8_t *data, size_t size, QSize picture)
{
    if (size < 2)
        return picture;
    const int w = int(qint64(picture.width()) * (data[size - 2] + 1) / 256);
    const int h = int(qint64(picture.height()) * (data[size - 1] + 1) / 256);
    return QSize(qMax(w, 1), qMax(h, 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const JpegHeader header = readJpegHeader(bytes);
    const QImage full = decodeJpeg(bytes, 24);
    if (!full.isNull() && (!header.isValid() || full.size() != header.size))
        __builtin_trap(); // a decoded picture always has the size its header announced
    if (header.isValid()) {
        const QSize visible = visiblePart(data, size, header.size);
        const QImage part = decodeJpeg(bytes, 24, visible);
        // Clean data stays clean when less of it is decoded, and gives the same pixels.
        if (!full.isNull() && part.isNull())
            __builtin_trap();
        if (!part.isNull() && (part.size() != visible || (!full.isNull() && !isTopLeftOf(part, full))))
            __builtin_trap();
    }
    decodeJpeg(bytes, 8);
    return 0;
}
