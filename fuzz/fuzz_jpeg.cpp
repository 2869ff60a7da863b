// libFuzzer target: any bytes given to the picture decoder, at both display depths, must
// come back as a picture or as no picture, never as a crash, a hang or a leak.
#include "JpegDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const JpegHeader header = readJpegHeader(bytes);
    const QImage full = decodeJpeg(bytes, 24);
    if (!full.isNull() && (!header.isValid() || full.size() != header.size))
        __builtin_trap(); // a decoded picture always has the size its header announced
    decodeJpeg(bytes, 8);
    return 0;
}
