#pragma once

// libjpeg-turbo used directly, the way its own example does, with the settings the picture
// decoder (ui/picture/JpegDecoder.cpp) uses: the reference its pixels must equal and its speed
// is measured against. A change of settings there is made here too.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRgb>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>

struct ReferenceDecode {
    int width = 0, height = 0;
    size_t stride = 0;
    // RGB triplets, or palette indices when quantised; left uninitialised before the decode
    // fills it, as the decoder's own image is.
    std::unique_ptr<unsigned char[]> pixels;
    QList<QRgb> palette; // when quantised
    const unsigned char *row(int y) const { return pixels.get() + stride * size_t(y); }
};

// Errors are left to libjpeg, which ends the process: for pictures known to be good.
inline ReferenceDecode referenceDecode(const QByteArray &data, bool quantise)
{
    ReferenceDecode ref;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = TRUE;
    cinfo.out_color_space = JCS_RGB;
    if (quantise) {
        cinfo.quantize_colors = TRUE;
        cinfo.desired_number_of_colors = 236;
        cinfo.two_pass_quantize = TRUE;
        cinfo.dither_mode = JDITHER_FS;
    }
    jpeg_start_decompress(&cinfo);
    ref.width = int(cinfo.output_width);
    ref.height = int(cinfo.output_height);
    ref.stride = size_t(ref.width) * size_t(cinfo.output_components);
    ref.pixels.reset(new unsigned char[ref.stride * size_t(ref.height)]);
    if (quantise)
        for (int i = 0; i < cinfo.actual_number_of_colors; ++i)
            ref.palette.append(qRgb(cinfo.colormap[0][i], cinfo.colormap[1][i], cinfo.colormap[2][i]));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = ref.pixels.get() + ref.stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return ref;
}

// Whether `part` is the top-left corner of `full`: the same format, and every byte of each of
// its pixels that of the same pixel in `full`.
inline bool isTopLeftOf(const QImage &part, const QImage &full)
{
    if (part.format() != full.format() || part.width() > full.width() || part.height() > full.height())
        return false;
    const size_t bytes = (size_t(part.width()) * size_t(part.depth()) + 7) / 8;
    for (int y = 0; y < part.height(); ++y)
        if (std::memcmp(part.constScanLine(y), full.constScanLine(y), bytes) != 0)
            return false;
    return true;
}
