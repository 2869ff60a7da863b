#include "JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

constexpr quint64 MaxPixels = quint64(1) << 26;

// libjpeg's own error handler exits the process; this one jumps back to the caller.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void errorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorManager *>(cinfo->err)->jump, 1); }

// Warnings are counted (num_warnings) but neither printed nor fatal; trace messages likewise.
void emitMessage(j_common_ptr cinfo, int level)
{
    if (level < 0)
        ++cinfo->err->num_warnings;
}

void outputMessage(j_common_ptr) {}

void installErrorManager(jpeg_decompress_struct &cinfo, ErrorManager &errors)
{
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = errorExit;
    errors.pub.emit_message = emitMessage;
    errors.pub.output_message = outputMessage;
}

// Maps the memory of a new image in one go. The decoder writes every byte of it at once
// anyway, and one populating call costs far less than a page fault per page (about 380 of
// them for the part the picture control shows). A kernel without MADV_POPULATE_WRITE (before 5.14) faults as usual.
void prefault(QImage &image)
{
#ifdef Q_OS_LINUX
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const auto start = quintptr(image.bits());
    const quintptr begin = (start + page - 1) & ~(page - 1);
    const quintptr end = (start + quintptr(image.sizeInBytes())) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(image); // elsewhere each page faults in as the decoder writes it
#endif
}

void setSource(jpeg_decompress_struct &cinfo, const QByteArray &data)
{
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
}

// Kept apart from decodeJpeg() so that no local with a destructor lives in the frame that
// setjmp() returns to twice; the image is the caller's.
bool decodeInto(const QByteArray &data, int displayDepth, QSize visible, QImage &image)
{
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    installErrorManager(cinfo, errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    if (data.isEmpty())
        ERREXIT(&cinfo, JERR_INPUT_EMPTY);
    setSource(cinfo, data);
    jpeg_read_header(&cinfo, TRUE);

    cinfo.scale_num = cinfo.scale_denom = 1;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = TRUE;
    const bool quantise = displayDepth <= 8;
    if (quantise) {
        cinfo.out_color_space = JCS_RGB;
        cinfo.quantize_colors = TRUE;
        cinfo.desired_number_of_colors = QuantisedColours;
        cinfo.two_pass_quantize = TRUE;
        cinfo.dither_mode = JDITHER_FS;
    } else {
        // Three bytes a pixel, R, G, B, as QImage::Format_RGB888 keeps them on any machine: a
        // quarter less memory to fill and keep than a padded 32-bit pixel, for a conversion
        // when painting that costs far less than filling the padding did.
        cinfo.out_color_space = JCS_RGB;
    }
    // Far beyond any picture of the quiz; keeps a forged header from claiming gigabytes.
    if (quint64(cinfo.image_width) * cinfo.image_height > MaxPixels)
        ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
    jpeg_start_decompress(&cinfo);

    // Two-pass quantisation needs every pixel for its colour map, so only the 24-bit path
    // leaves out what is never shown.
    int width = int(cinfo.output_width), height = int(cinfo.output_height);
    if (!quantise && !visible.isEmpty()) {
        width = qMin(visible.width(), width);
        height = qMin(visible.height(), height);
    }
    const bool cropped = width < int(cinfo.output_width) || height < int(cinfo.output_height);
    // libjpeg-turbo 3 reads lossless pictures (2.1 refuses their frame header) but crops and
    // quantises none: their rows are decoded whole into a row of libjpeg's own and the visible
    // columns copied; on an 8-bit display they give no picture, as the library refuses.
    // A lossless scan is the only sequential one whose first scan starts past coefficient 0
    // (Ss is its predictor).
    const bool lossless = !cinfo.progressive_mode && cinfo.Ss != 0;
    JSAMPARRAY wholeRow = nullptr;
    if (width < int(cinfo.output_width) && lossless) {
        wholeRow = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                              cinfo.output_width * JDIMENSION(cinfo.output_components), 1);
    } else if (width < int(cinfo.output_width)) {
        // From the left edge, which is always on a block boundary, libjpeg-turbo crops to
        // exactly the columns asked for: output_width becomes `width`.
        JDIMENSION left = 0, columns = JDIMENSION(width);
        jpeg_crop_scanline(&cinfo, &left, &columns);
        if (int(columns) != width || int(cinfo.output_width) != width)
            ERREXIT(&cinfo, JERR_BAD_CROP_SPEC);
    }

    image = QImage(width, height, quantise ? QImage::Format_Indexed8 : QImage::Format_RGB888);
    if (image.isNull())
        ERREXIT(&cinfo, JERR_OUT_OF_MEMORY);
    prefault(image);
    if (quantise) {
        QList<QRgb> palette;
        for (int i = 0; i < cinfo.actual_number_of_colors; ++i)
            palette.append(qRgb(cinfo.colormap[0][i], cinfo.colormap[1][i], cinfo.colormap[2][i]));
        image.setColorTable(palette);
    }
    // Each row goes straight into the image's own line: it is output_width pixels wide,
    // which is the image's width (but for a lossless picture's whole rows). libjpeg is given
    // every row still to come, and fills as many as it has at hand each call (the list of
    // rows in libjpeg's own pool, which its errors' long jump leaves nothing to free).
    auto *rows = static_cast<JSAMPARRAY>((*cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                                    JPOOL_IMAGE, size_t(height) * sizeof(JSAMPROW)));
    for (int y = 0; y < height; ++y)
        rows[y] = image.scanLine(y);
    while (int(cinfo.output_scanline) < height) {
        const int y = int(cinfo.output_scanline);
        if (wholeRow) {
            jpeg_read_scanlines(&cinfo, wholeRow, 1);
            std::memcpy(rows[y], wholeRow[0], size_t(width) * size_t(cinfo.output_components));
        } else {
            jpeg_read_scanlines(&cinfo, rows + y, JDIMENSION(height - y));
        }
    }
    // What is never shown is never read, so damage there draws no warning.
    if (cropped)
        jpeg_abort_decompress(&cinfo);
    else
        jpeg_finish_decompress(&cinfo);
    // Truncated or corrupt data only draws warnings; such a picture is not the picture.
    const bool clean = errors.pub.num_warnings == 0;
    jpeg_destroy_decompress(&cinfo);
    return clean;
}

} // namespace

JpegHeader readJpegHeader(const QByteArray &data)
{
    JpegHeader header;
    if (data.isEmpty())
        return header;
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    installErrorManager(cinfo, errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return JpegHeader();
    }
    jpeg_create_decompress(&cinfo);
    setSource(cinfo, data);
    jpeg_read_header(&cinfo, TRUE);
    header.size = QSize(int(cinfo.image_width), int(cinfo.image_height));
    header.colourSpace = cinfo.jpeg_color_space;
    jpeg_destroy_decompress(&cinfo);
    return header;
}

QImage decodeJpeg(const QByteArray &data, int displayDepth, QSize visible)
{
    QImage image;
    if (!decodeInto(data, displayDepth, visible, image))
        return QImage();
    return image;
}
