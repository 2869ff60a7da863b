// The background picture: libjpeg decoding, decoding only the shown part, broken data, and
// decoding only once.
#include "Unit1.h"
#include "picture/JpegDecoder.h"
#include "reference_decode.h"
#include "widgets/PictureControl.h"
#include "widgets/RadioGroup.h"
#include "widgets/ResultBox.h"

#include <QPushButton>
#include <QRadioButton>
#include <QResource>
#include <QtTest>

#include <cstring>

#include <jpeglib.h>

namespace {

// uncompressedData() gives the JPEG's own bytes even if the resource compiler has compressed the
// entry, so offsets and sizes below refer to the real file.
QByteArray asset() { return QResource(QStringLiteral(":/assets/background.jpg")).uncompressedData(); }

// Offset of the first byte of entropy-coded data: just after the SOS segment.
qsizetype scanStart(const QByteArray &jpeg)
{
    // The data must contain an SOS marker. The two bytes after it hold the segment length, high
    // byte first, and that length counts itself but not the marker. For three components it is 12,
    // so the scan starts at sos + 14.
    const qsizetype sos = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    const int length = (uchar(jpeg[sos + 2]) << 8) | uchar(jpeg[sos + 3]);
    return sos + 2 + length;
}

// libjpeg-turbo reads lossless JPEG (SOF3) from 3.0 on; 2.1, Debian 12's, refuses its frame
// header. The version of the library the test is built with says which it meets.
constexpr bool libraryReadsLossless = LIBJPEG_TURBO_VERSION_NUMBER >= 3000000;

// A lossless JPEG of 32 by 8 pixels made by libjpeg-turbo 3.1 (`cjpeg -lossless 1`), its
// colours those of losslessPixel().
QByteArray losslessJpeg()
{
    return QByteArray::fromBase64(
        "/9j/7gAOQWRvYmUAZAAAAAAA/8MAEQgACAAgA1IRAEcRAEIRAP/EABkAAQEBAQEBAAAAAAAAAAAAAAMEAAIIB//aAAwDUgBH"
        "AEIAAQAA8/8A0j5ix5jzHmPMeY8x5jzHmPMeY8x5jzHmPMeY8x5jzHmPMeY8x5jzHmPMeY8x7t8x9MfTH0x9MfTH0x9MfTH0"
        "x9MfTH0x9MfTH0x9MfTH0x9MfTH0x9MfTH0x9MfTH0x9MfTH0x9dvmNGNGNGNGNGNGNGNGNGNGNGNGNGNGNGNGNGNGNGNGNG"
        "NGNGNGNGNGNGNGNGNGNO3zGzGzGzGzGzGzGzGzGzGzGzGzGzGzGzGzGzGzGzGzGzGzGzGzGzGzGzGzGzGzG3b5joY6GOhjoY"
        "6GOhjoY6GOhjoY6GOhjoY6GOhjoY6GOhjoY6GOhjoY6GOhjoY/A7HQx0MdDHQx0dvmOpjqY6mOpjqY6mOpjqY6mOpjqY6mOp"
        "jqY6mOpjqY6mOpjqY/BLHUx1MdTHUx1MdTHUx1MdTHV2+Y7GOxjsY7GOxjsY7GOxjsY7GOxjsY7GOxjsY7GOxj8FsdjHYx2M"
        "djHYx2MdjHYx2MdjHYx2Mdnb5juY7mO5juY7mO5juY7mO5juY7mO5juY7mPwax3MdzHcx3MdzHcx3MdzHcx3MdzHcx3MdzHc"
        "x3f/2Q==");
}

// The values vary along both axes, so a picture shifted by a row or a column fails the comparison.
// Blue runs past 255 and qRgb() keeps its low eight bits: pixel (31, 7) has 31 * 7 * 2 + 50 = 484,
// stored as 228, next to red 207 and green 125.
QRgb losslessPixel(int x, int y) { return qRgb((x * 6 + y * 3) % 256, 200 - x * 4 + y * 7, x * y * 2 + 50); }

} // namespace

// Checks the decoder on its own first and then inside the widget. The decoder tests take the
// asset, whole or damaged on purpose, and compare decodeJpeg() with a reference decode or with its
// own full decode. The widget tests follow decodeCount() and bitmap() of a PictureControl through
// painting and resizing. Qt Test runs a slot ending in _data before the test of the same name,
// which then runs once for each row and picks up its values with QFETCH.
class TestPicture : public QObject
{
    Q_OBJECT
private slots:
    void assetIsTheDesignedKindOfJpeg();
    void decodesAtFullColour();
    void quantisesOnEightBitDisplays();
    void decodesOnlyTheVisiblePart_data();
    void decodesOnlyTheVisiblePart();
    void quantisingDecodesEverything();
    void damageBeyondTheVisibleRowsGoesUnnoticed_data();
    void damageBeyondTheVisibleRowsGoesUnnoticed();
    void brokenDataGivesNoPicture_data();
    void brokenDataGivesNoPicture();
    void losslessPictureIsDecodedWhereLibjpegReadsIt_data();
    void losslessPictureIsDecodedWhereLibjpegReadsIt();
    void decodesOnceOnFirstPaint();
    void decodesAgainOnlyWhenGrownPastTheDecodedPart();
    void brokenPictureLeavesTheWindowWorking();
};

void TestPicture::assetIsTheDesignedKindOfJpeg()
{
    const QByteArray data = asset();
    // The size may differ by 15 percent, 12192 bytes either way, so the accepted range is 69088 to
    // 93472.
    QVERIFY(qAbs(data.size() - 81280) <= 81280 * 15 / 100);
    // The explicit length is needed because the header contains zero bytes, at which a plain
    // string literal would end. These 20 bytes reach up to the next marker, hence the offset 20
    // below.
    QVERIFY(data.startsWith(QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x01\x00\x60\x00\x60\x00\x00", 20)));
    QCOMPARE(data.mid(20, 2), QByteArray("\xFF\xE1", 2)); // Exif right after JFIF
    QCOMPARE(data.mid(24, 4), QByteArray("Exif"));
    // Marker pairs can be counted over the whole file because JPEG puts a zero byte after an FF
    // that occurs in entropy-coded data. The scan therefore adds no false matches.
    QCOMPARE(data.count(QByteArray("\xFF\xDB", 2)), 2); // quantisation tables, one each
    QCOMPARE(data.count(QByteArray("\xFF\xC4", 2)), 4); // Huffman tables
    QCOMPARE(data.count(QByteArray("\xFF\xC0", 2)), 1); // baseline sequential DCT
    const qsizetype sof = data.indexOf(QByteArray("\xFF\xC0", 2));
    // Offsets count from the FF of the marker: two bytes of marker, two of length, then precision,
    // height and width, the last two with the high byte first. From offset 10 on, each component
    // takes three bytes, the middle one its sampling factors, so the first two components have
    // theirs at 11 and 14.
    QCOMPARE(int(uchar(data[sof + 4])), 8);                             // bits per sample
    QCOMPARE((uchar(data[sof + 5]) << 8) | uchar(data[sof + 6]), 722);  // height
    QCOMPARE((uchar(data[sof + 7]) << 8) | uchar(data[sof + 8]), 1213); // width
    QCOMPARE(int(uchar(data[sof + 9])), 3);                             // components
    QCOMPARE(int(uchar(data[sof + 11])), 0x22);                         // Y sampled 2 by 2
    QCOMPARE(int(uchar(data[sof + 14])), 0x11);
    const JpegHeader header = readJpegHeader(data);
    QCOMPARE(header.size, QSize(1213, 722));
    QCOMPARE(header.colourSpace, int(JCS_YCbCr));
}

void TestPicture::decodesAtFullColour()
{
    const QByteArray data = asset();
    const QImage image = decodeJpeg(data, 24);
    QCOMPARE(image.size(), QSize(1213, 722));
    QCOMPARE(image.format(), QImage::Format_RGB888);
    const ReferenceDecode ref = referenceDecode(data, false);
    QCOMPARE(QSize(ref.width, ref.height), image.size());
    // Rows are compared one by one because QImage pads its scan lines to four bytes: 1213 * 3 =
    // 3639 bytes of pixels take up 3640.
    for (int y = 0; y < ref.height; ++y) {
        if (std::memcmp(image.constScanLine(y), ref.row(y), ref.stride))
            QFAIL(qPrintable(QString("row %1 differs").arg(y)));
    }
}

void TestPicture::quantisesOnEightBitDisplays()
{
    const QByteArray data = asset();
    // Depths below 8 must give the same result as 8: one index byte per pixel and the same colour
    // map.
    for (int depth : {8, 4, 1}) {
        const QImage image = decodeJpeg(data, depth);
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        QCOMPARE(image.size(), QSize(1213, 722));
        const ReferenceDecode ref = referenceDecode(data, true);
        QVERIFY(ref.palette.size() <= 236);
        // The order of the colours matters as well as their values, since the rows below are
        // compared as raw indexes into this table.
        QCOMPARE(image.colorTable(), ref.palette);
        QCOMPARE(QSize(ref.width, ref.height), image.size());
        for (int y = 0; y < ref.height; ++y)
            QVERIFY(std::equal(image.constScanLine(y), image.constScanLine(y) + ref.width, ref.row(y)));
    }
}

void TestPicture::decodesOnlyTheVisiblePart_data()
{
    // The sizes sit on and just past the block edges: a DCT block is 8 pixels wide, and with
    // chroma halved both ways a chroma block covers 16, so 17 columns need a second one. A size
    // beyond the picture is cut down to it, and an invalid QSize asks for all of it.
    QTest::addColumn<QSize>("visible");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("the picture control") << QSize(713, 721) << QSize(713, 721);
    QTest::newRow("one pixel") << QSize(1, 1) << QSize(1, 1);
    QTest::newRow("one block column") << QSize(8, 722) << QSize(8, 722);
    QTest::newRow("one chroma block and a column") << QSize(17, 9) << QSize(17, 9);
    QTest::newRow("whole rows") << QSize(1213, 300) << QSize(1213, 300);
    QTest::newRow("one column short") << QSize(1212, 722) << QSize(1212, 722);
    QTest::newRow("the whole picture") << QSize(1213, 722) << QSize(1213, 722);
    QTest::newRow("larger than the picture") << QSize(2000, 900) << QSize(1213, 722);
    QTest::newRow("no size: the whole picture") << QSize() << QSize(1213, 722);
}

void TestPicture::decodesOnlyTheVisiblePart()
{
    QFETCH(QSize, visible);
    QFETCH(QSize, decoded);
    const QByteArray data = asset();
    const QImage full = decodeJpeg(data, 24);
    const QImage part = decodeJpeg(data, 24, visible);
    QCOMPARE(part.size(), decoded);
    QCOMPARE(part.format(), QImage::Format_RGB888);
    // A line is rounded up to a multiple of four bytes: 713 columns need 2139 and take 2140. A
    // part that still held the full width would show 3640 here.
    QCOMPARE(part.bytesPerLine(), (qsizetype(decoded.width()) * 3 + 3) & ~3); // only the visible columns are kept
    QVERIFY(isTopLeftOf(part, full));
}

void TestPicture::quantisingDecodesEverything()
{
    // The colour map comes from every pixel, so a cropped quantisation would colour the
    // visible part differently.
    const QByteArray data = asset();
    const QImage full = decodeJpeg(data, 8);
    const QImage part = decodeJpeg(data, 8, QSize(713, 721));
    // The requested size is ignored at this depth, so a caller has to expect an image larger than
    // it asked for.
    QCOMPARE(part.size(), QSize(1213, 722));
    QCOMPARE(part.colorTable(), full.colorTable());
    QVERIFY(isTopLeftOf(part, full));
}

void TestPicture::damageBeyondTheVisibleRowsGoesUnnoticed_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QSize>("visible");
    QTest::addColumn<bool>("decodes");
    const QByteArray good = asset();
    const qsizetype scan = scanStart(good);
    // The same damaged bytes appear with different visible sizes, so whether a row decodes depends
    // only on how far down the shown rows reach.
    const QByteArray halfway = good.left(good.size() / 2);
    QTest::newRow("cut halfway, top rows shown") << halfway << QSize(713, 100) << true;
    QTest::newRow("cut halfway, the control's rows shown") << halfway << QSize(713, 721) << false;
    QTest::newRow("cut halfway, top rows of full width shown") << halfway << QSize(1213, 100) << true;
    QByteArray entropy = good;
    // XOR with a nonzero value is certain to change each of the 400 bytes, while the length and
    // the end marker stay as they are. Writing detaches this copy, so the good data is not
    // touched.
    for (qsizetype i = good.size() - 3000; i < good.size() - 2600; ++i)
        entropy[i] = char(uchar(entropy[i]) ^ 0x5A);
    QTest::newRow("corrupt near the end, top rows shown") << entropy << QSize(713, 100) << true;
    QTest::newRow("corrupt near the end, the control's rows shown") << entropy << QSize(713, 721) << false;
    QTest::newRow("cut in the top rows") << good.left(scan + 1000) << QSize(713, 100) << false;
    // The last shown row lies in the last row of blocks, whose decoding reads up to the end.
    const QByteArray noEnd = good.left(good.size() - 2);
    QTest::newRow("end marker missing, top rows shown") << noEnd << QSize(713, 100) << true;
    QTest::newRow("end marker missing, the control's rows shown") << noEnd << QSize(713, 721) << false;
}

void TestPicture::damageBeyondTheVisibleRowsGoesUnnoticed()
{
    QFETCH(QByteArray, data);
    QFETCH(QSize, visible);
    QFETCH(bool, decodes);
    // This shows that the damage is real; without it, a row expected to decode would prove
    // nothing.
    QVERIFY(decodeJpeg(data, 24).isNull()); // the full decode sees the damage
    const QImage part = decodeJpeg(data, 24, visible);
    QCOMPARE(!part.isNull(), decodes);
    if (decodes) {
        QCOMPARE(part.size(), visible);
        // The reference is the intact asset, since the damaged data has no full decode to compare
        // with.
        QVERIFY(isTopLeftOf(part, decodeJpeg(asset(), 24)));
    }
}

void TestPicture::brokenDataGivesNoPicture_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("headerReadable");
    const QByteArray good = asset();
    const qsizetype scan = scanStart(good);
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("start of image only") << good.left(2) << false;
    QTest::newRow("cut in the Exif block") << good.left(40) << false;
    // scan - 4 lies inside the SOS segment, after the frame header that gives the size. Header and
    // decode can therefore disagree, which is why headerReadable is a column of its own.
    QTest::newRow("cut before the scan") << good.left(scan - 4) << true; // the size is known by then
    QTest::newRow("cut just into the scan") << good.left(scan + 10) << true;
    QTest::newRow("cut halfway") << good.left(good.size() / 2) << true;
    QTest::newRow("cut before the end marker") << good.left(good.size() - 2) << true;
    const qsizetype sof = good.indexOf(QByteArray("\xFF\xC0", 2));
    QByteArray hierarchical = good;
    // Only the second byte of the frame marker changes, so the rest of the file stays well formed
    // and the coding type alone is what gets refused.
    hierarchical[sof + 1] = char(0xC5);
    QTest::newRow("frame header of an unsupported coding") << hierarchical << false;
    QByteArray lossless = good;
    lossless[sof + 1] = char(0xC3);
    // A library that knows lossless JPEG accepts this header, and the failure comes only with the
    // scan. An older one already stops at the header.
    QTest::newRow("DCT scan under a lossless frame header") << lossless << libraryReadsLossless;
    QByteArray zeroWidth = good;
    zeroWidth[sof + 7] = 0, zeroWidth[sof + 8] = 0;
    QTest::newRow("zero width") << zeroWidth << false;
    QByteArray sixteenBits = good;
    sixteenBits[sof + 4] = 16;
    QTest::newRow("16 bits per sample") << sixteenBits << false;
    QByteArray noTables = good;
    // A comment segment has the same layout of marker and length, so the parser skips the tables
    // cleanly and all offsets stay put. The lack shows only when decoding starts.
    noTables.replace(QByteArray("\xFF\xDB", 2), QByteArray("\xFF\xFE", 2)); // quantisation tables become comments
    QTest::newRow("quantisation tables missing") << noTables << true;
    QByteArray entropy = good;
    for (qsizetype i = scan + 5000; i < scan + 5400; ++i)
        entropy[i] = char(uchar(entropy[i]) ^ 0x5A);
    QTest::newRow("corrupted entropy data") << entropy << true;
    QByteArray markerInScan = good;
    // The decoder meets a regular end of image while most rows are still to come, so the data
    // stops early although the file has its full length.
    markerInScan[scan + 3000] = char(0xFF), markerInScan[scan + 3001] = char(0xD9);
    QTest::newRow("end marker inside the scan") << markerInScan << true;
    // The length of 16 is given because the bytes include zeros.
    QTest::newRow("not a JPEG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << false;
    QTest::newRow("text") << QByteArray("Тест по дициплине").repeated(100) << false;
}

void TestPicture::brokenDataGivesNoPicture()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, headerReadable);
    QCOMPARE(readJpegHeader(data).isValid(), headerReadable);
    // libjpeg by itself only warns about corrupt entropy data and carries on with whatever pixels
    // it gets. The decoder must return a null image instead, at full colour and when quantising.
    QVERIFY(decodeJpeg(data, 24).isNull());
    QVERIFY(decodeJpeg(data, 8).isNull());
}

// What a lossless JPEG gets with libjpeg-turbo 3: its very pixels, the visible part too (the
// library crops no lossless picture, the decoder cuts its rows); on an 8-bit display a clean
// "no picture", as the library quantises none. With 2.1, which reads no lossless frame header,
// "no picture" everywhere.
void TestPicture::losslessPictureIsDecodedWhereLibjpegReadsIt_data()
{
    // The expected sizes hold for a library that reads lossless data; the test itself replaces
    // them with "no picture" for one that does not.
    QTest::addColumn<int>("depth");
    QTest::addColumn<QSize>("visible");
    QTest::addColumn<QSize>("decoded"); // none: no picture
    QTest::newRow("the whole picture") << 24 << QSize() << QSize(32, 8);
    QTest::newRow("fewer columns") << 24 << QSize(13, 8) << QSize(13, 8);
    QTest::newRow("fewer columns and rows") << 24 << QSize(5, 3) << QSize(5, 3);
    QTest::newRow("fewer rows") << 24 << QSize(32, 2) << QSize(32, 2);
    QTest::newRow("quantised") << 8 << QSize() << QSize();
}

void TestPicture::losslessPictureIsDecodedWhereLibjpegReadsIt()
{
    QFETCH(int, depth);
    QFETCH(QSize, visible);
    QFETCH(QSize, decoded);
    const QByteArray data = losslessJpeg();
    QVERIFY(data.contains(QByteArray("\xFF\xC3", 2))); // a lossless frame, Huffman-coded
    QCOMPARE(readJpegHeader(data).size, libraryReadsLossless ? QSize(32, 8) : QSize());
    const QImage image = decodeJpeg(data, depth, visible);
    // isEmpty() is true for a default QSize, so the quantised row ends here with any library.
    if (!libraryReadsLossless || decoded.isEmpty()) {
        QVERIFY(image.isNull());
        return;
    }
    QCOMPARE(image.size(), decoded);
    QCOMPARE(image.format(), QImage::Format_RGB888);
    for (int y = 0; y < decoded.height(); ++y)
        for (int x = 0; x < decoded.width(); ++x)
            QCOMPARE(image.pixel(x, y), losslessPixel(x, y));
}

void TestPicture::decodesOnceOnFirstPaint()
{
    TForm1 form(96);
    PictureControl *picture = form.Image1;
    QCOMPARE(picture->header().size, QSize(1213, 722));
    QCOMPARE(picture->decodeCount(), 0); // building the window read the header only
    QVERIFY(picture->bitmap().isNull());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The paint event comes through the event loop, so the count is polled rather than read once.
    QTRY_COMPARE(picture->decodeCount(), 1);
    // Only what the control shows is decoded, and exactly as the whole picture's decode has it.
    QCOMPARE(picture->bitmap().size(), QSize(713, 721));
    QVERIFY(isTopLeftOf(picture->bitmap(), decodeJpeg(asset(), 24)));
    // Repainting, resizing the window both ways and showing it again all cause paints, yet none
    // may decode again, because the control keeps its 713 by 721 pixels throughout.
    picture->repaint();
    form.resize(400, 300);
    form.repaint();
    form.resize(1000, 900);
    form.repaint();
    form.hide();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.widget()->repaint();
    QCoreApplication::processEvents();
    QCOMPARE(picture->decodeCount(), 1);
    // What it paints is the picture's top-left 713 by 721 pixels, unscaled.
    const QImage shot = picture->grab().toImage().convertToFormat(QImage::Format_RGB888);
    QCOMPARE(shot.size(), QSize(713, 721));
    QCOMPARE(shot, picture->bitmap().copy(0, 0, 713, 721));
}

void TestPicture::decodesAgainOnlyWhenGrownPastTheDecodedPart()
{
    QWidget window;
    // The window owns the control through the parent link. The control is created before show(),
    // so it becomes visible together with its parent.
    auto *picture = new PictureControl(&window);
    picture->setJpeg(asset());
    picture->setGeometry(0, 0, 300, 200);
    // The window is as large as the largest size the control takes below, so no growth is hidden
    // by clipping.
    window.resize(1400, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(picture->decodeCount(), 1);
    QCOMPARE(picture->bitmap().size(), QSize(300, 200));
    picture->resize(250, 150); // shrinking needs nothing new
    picture->repaint();
    QCOMPARE(picture->decodeCount(), 1);
    // 1300 by 800 exceeds the 300 by 200 decoded so far, which forces the second decode. The
    // result stops at the picture's own 1213 by 722.
    picture->resize(1300, 800); // now it shows all of the picture
    picture->repaint();
    QCOMPARE(picture->decodeCount(), 2);
    QCOMPARE(picture->bitmap().size(), QSize(1213, 722));
    const QImage shot = picture->grab().toImage().convertToFormat(QImage::Format_RGB888);
    QCOMPARE(shot.copy(0, 0, 1213, 722), decodeJpeg(asset(), 24));
    // Column 1250 lies right of the last picture column, 1212, so the window's background must
    // show there rather than a stretched picture.
    QCOMPARE(shot.pixelColor(1250, 100), window.palette().color(QPalette::Window));
    picture->resize(1400, 900); // beyond the picture there is nothing more to decode
    picture->repaint();
    QCOMPARE(picture->decodeCount(), 2);
}

void TestPicture::brokenPictureLeavesTheWindowWorking()
{
    TForm1 form(96);
    // The data is replaced before the window is shown, so the first decode already meets the cut
    // file.
    form.Image1->setJpeg(asset().left(30000));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A failed attempt counts as a decode too, so the count of 1 shows that the control did try
    // before the bitmap is checked.
    QTRY_COMPARE(form.Image1->decodeCount(), 1);
    QVERIFY(form.Image1->bitmap().isNull());
    const QImage shot = form.Image1->grab().toImage();
    // The point lies inside the control, low in the area the picture would cover, and must show
    // plain background.
    QCOMPARE(shot.pixelColor(300, 700), form.palette().color(QPalette::Window));
    QTest::mouseClick(form.RadioGroup4->buttons()[3], Qt::LeftButton);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    // One right answer gives 1 of 5. An empty box is treated like text that ends with a break, so
    // the line comes first and its break after it.
    QCOMPARE(form.memo1->toPlainText(), QStringLiteral("Ответил верно на 1 из 5-и вопросов\n"));
}

QTEST_MAIN(TestPicture)
#include "tst_picture.moc"
