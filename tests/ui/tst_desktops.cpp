// The rules that fit the designed window to the desktop it meets: the work area of a small
// screen, a density, a dark palette.
#include "rules/DensityScaling.h"
#include "rules/DesignLook.h"
#include "rules/WindowGeometry.h"

#include <QtTest>

// Checks the placement, scaling and colour rules as plain functions of their arguments, so no
// window is shown and no window manager is needed. Qt Test runs each private slot as a test, first
// calling the slot of the same name ending in _data, whose rows it then feeds in one by one
// through QFETCH. The column names and types there must match the QFETCH lines, or the test fails
// at run time. The slots share no state, and the designed frame, 723 by 756 at 274,127, is written
// out again in each slot that needs it.
class TestDesktops : public QObject
{
    Q_OBJECT
private slots:
    void fitIntoWorkArea_data();
    void fitIntoWorkArea();
    void windowRect_data();
    void windowRect();
    void frameCheck_data();
    void frameCheck();
    void movedByUser_data();
    void movedByUser();
    void correctionPlace_data();
    void correctionPlace();
    void layoutScaleAt_data();
    void layoutScaleAt();
    void contrastRatio_data();
    void contrastRatio();
    void readableTextColour_data();
    void readableTextColour();
};

void TestDesktops::fitIntoWorkArea_data()
{
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QRect>("placed");
    const QRect designed(274, 127, 723, 756);
    QTest::newRow("fits: as designed") << QRect(0, 0, 1600, 1200) << designed;
    QTest::newRow("fits exactly") << QRect(274, 127, 723, 756) << designed;
    // The designed bottom edge is 127 + 756 = 883, past 768, so the top becomes 768 - 756 = 12.
    // The right edge, 274 + 723 = 997, fits both here and in the 1024 wide row below, so the left
    // stays at 274.
    QTest::newRow("1366x768 laptop: moved up") << QRect(0, 0, 1366, 768) << QRect(274, 12, 723, 756);
    QTest::newRow("1024x768: moved up") << QRect(0, 0, 1024, 768) << QRect(274, 12, 723, 756);
    // Moving comes before shrinking: the top can rise only to the panel's edge at 32, and the 736
    // pixels left are fewer than 756, so the height is cut as well.
    QTest::newRow("panel at the top") << QRect(0, 32, 1366, 736) << QRect(274, 32, 723, 736);
    // The axes are settled separately: the width fits once moved to 800 - 723 = 77, while the
    // height has to shrink to 600.
    QTest::newRow("800x600: moved and shrunk") << QRect(0, 0, 800, 600) << QRect(77, 0, 723, 600);
    QTest::newRow("640x480: shrunk both ways") << QRect(0, 0, 640, 480) << QRect(0, 0, 640, 480);
    // Work areas need not start at 0: 274 lies left of this screen, so the window is brought to
    // its left edge at 1600.
    QTest::newRow("second screen to the right") << QRect(1600, 0, 1024, 768) << QRect(1600, 12, 723, 756);
    // A null rectangle means the work area is unknown, and must not be taken for an area of no
    // size that shrinks the window away.
    QTest::newRow("no work area known") << QRect() << designed;
}

void TestDesktops::fitIntoWorkArea()
{
    QFETCH(QRect, workArea);
    QFETCH(QRect, placed);
    // The leading :: is needed here and in the other tests: the slot has the same name as the rule
    // and would hide it inside the class.
    QCOMPARE(::fitIntoWorkArea(QRect(274, 127, 723, 756), workArea), placed);
}

void TestDesktops::windowRect_data()
{
    // The controls' extent, the frame the window manager draws, the work area, and where the
    // window's frame stands then: grown where the designed outer size would leave the client
    // smaller than the controls, else as designed.
    QTest::addColumn<QSize>("extent");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QRect>("placed");
    const QSize designedExtent(713, 721);
    const QRect screen(0, 0, 1600, 1200);
    QTest::newRow("no frame") << designedExtent << QMargins() << screen << QRect(274, 127, 723, 756);
    // The client needs 713 + 1 + 1 = 715 by 721 + 27 + 6 = 754 with this frame, which the designed
    // 723 by 756 already holds, so nothing grows.
    QTest::newRow("openbox: fits") << designedExtent << QMargins(1, 27, 1, 6) << screen << QRect(274, 127, 723, 756);
    // Here 721 + 42 + 5 = 768 is more than 756, so the height grows, while 713 + 5 + 5 = 723 is
    // exactly the designed width.
    QTest::newRow("metacity: 42 px title bar")
        << designedExtent << QMargins(5, 42, 5, 5) << screen << QRect(274, 127, 723, 768);
    QTest::newRow("kwin: 37 px title bar, no borders")
        << designedExtent << QMargins(0, 37, 0, 0) << screen << QRect(274, 127, 723, 758);
    QTest::newRow("GNOME: 39 px title bar")
        << designedExtent << QMargins(0, 39, 0, 0) << screen << QRect(274, 127, 723, 760);
    // The controls' extent is given already scaled: 878 + 2 = 880 and 887 + 33 = 920 both exceed
    // the design, so the frame grows both ways from an unchanged top left corner.
    QTest::newRow("120 dpi on 1920x1080")
        << QSize(878, 887) << QMargins(1, 27, 1, 6) << QRect(0, 0, 1920, 1080) << QRect(274, 127, 880, 920);
    QTest::newRow("144 dpi on 2560x1440")
        << QSize(1098, 1110) << QMargins(1, 27, 1, 6) << QRect(0, 0, 2560, 1440) << QRect(274, 127, 1100, 1143);
    // The frame first grows to 768 high, then meets a work area of 741: fitting comes after
    // growing, and the client ends up smaller than its controls.
    QTest::newRow("1366x768 with a panel: moved up, then shrunk")
        << designedExtent << QMargins(5, 42, 5, 5) << QRect(0, 27, 1366, 741) << QRect(274, 27, 723, 741);
}

void TestDesktops::windowRect()
{
    QFETCH(QSize, extent);
    QFETCH(QMargins, frame);
    QFETCH(QRect, workArea);
    QFETCH(QRect, placed);
    const QRect outer = ::windowRect(QRect(274, 127, 723, 756), extent, frame, workArea);
    // A mismatch leaves the function here, so the check below sees only the expected rectangle.
    // There, expandedTo takes the larger of each dimension, so equality means the client is at
    // least the extent both ways. The row with the panel skips it, as it needs 768 pixels of
    // height and has 741.
    QCOMPARE(outer, placed);
    // Wherever the work area has room, the client holds every control.
    if (workArea.contains(QRect(workArea.topLeft(), extent.grownBy(frame))))
        QVERIFY(clientSizeFor(outer.size(), frame).expandedTo(extent) == clientSizeFor(outer.size(), frame));
}

void TestDesktops::frameCheck_data()
{
    // What the frame watcher knows after each event, and what it does next. openbox's client
    // for the designed 723 by 756 is 721 by 723.
    QTest::addColumn<bool>("mapped");
    QTest::addColumn<bool>("frameKnown");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<bool>("placed"); // at its place, or seen there before the user moved it
    QTest::addColumn<int>("corrections");
    QTest::addColumn<FrameCheck>("next");
    const QSize wanted(721, 723), beforePlacing(723, 756);
    // Taken from the rule's own constant so that the rows at the limit follow it when it changes.
    // The row that has made 1 correction and expects another needs the limit to stay above 1.
    const int last = MaxFrameCorrections;
    QTest::newRow("placed, before mapping") << false << false << beforePlacing << false << 0 << FrameCheck::Wait;
    QTest::newRow("frame told before mapping") << false << true << wanted << false << 0 << FrameCheck::Wait;
    // Size and place are already right, yet the answer is Wait: without the frame's margins the
    // wanted client size is not yet known for certain.
    QTest::newRow("mapped, frame not told yet (mutter 48)") << true << false << wanted << true << 0 << FrameCheck::Wait;
    QTest::newRow("mapped, framed, at its size and place") << true << true << wanted << true << 0 << FrameCheck::Settled;
    QTest::newRow("sent back to its size from before placing")
        << true << true << beforePlacing << true << 0 << FrameCheck::Correct;
    QTest::newRow("a pixel short") << true << true << QSize(721, 722) << true << 1 << FrameCheck::Correct;
    // The count is of corrections already made: at one below the limit another is still allowed,
    // at the limit it is GiveUp.
    QTest::newRow("a pixel wide") << true << true << QSize(722, 723) << true << last - 1 << FrameCheck::Correct;
    QTest::newRow("at its size, framed elsewhere, never at its place (fluxbox)")
        << true << true << wanted << false << 0 << FrameCheck::Correct;
    QTest::newRow("still elsewhere after the last correction")
        << true << true << wanted << false << last << FrameCheck::GiveUp;
    QTest::newRow("still refused after the last correction")
        << true << true << beforePlacing << true << last << FrameCheck::GiveUp;
    // Success is judged before the limit, so a window that accepts the last correction is Settled
    // and not given up.
    QTest::newRow("taken at the last correction") << true << true << wanted << true << last << FrameCheck::Settled;
    // Being unmapped outranks even a spent limit.
    QTest::newRow("not mapped after corrections") << false << true << beforePlacing << true << last << FrameCheck::Wait;
}

void TestDesktops::frameCheck()
{
    QFETCH(bool, mapped);
    QFETCH(bool, frameKnown);
    QFETCH(QSize, client);
    QFETCH(bool, placed);
    QFETCH(int, corrections);
    QFETCH(FrameCheck, next);
    QCOMPARE(::frameCheck(mapped, frameKnown, client, QSize(721, 723), placed, corrections, MaxFrameCorrections),
             next);
}

void TestDesktops::movedByUser_data()
{
    // The frame placed at 274,127; where the client stands, and the frame before and after
    // the window manager told a new one.
    QTest::addColumn<bool>("shown"); // seen on the screen where it was placed
    QTest::addColumn<QPoint>("client");
    QTest::addColumn<QMargins>("before");
    QTest::addColumn<QMargins>("after");
    QTest::addColumn<bool>("moved");
    const QMargins none, openbox(1, 27, 1, 6), metacity(5, 42, 5, 5);
    // The client belongs at the frame's corner plus its left and top margins: 274 + 1, 127 + 27 =
    // 275,154 under the old frame and 274 + 5, 127 + 42 = 279,169 under the new. Either counts as
    // unmoved, since the new margins may be told before or after the client shifts.
    QTest::newRow("under the old frame") << true << QPoint(275, 154) << openbox << metacity << false;
    QTest::newRow("under the new frame") << true << QPoint(279, 169) << openbox << metacity << false;
    QTest::newRow("put into its first frame") << true << QPoint(275, 154) << none << openbox << false;
    QTest::newRow("frame unchanged, in place") << true << QPoint(275, 154) << openbox << openbox << false;
    QTest::newRow("dragged elsewhere") << true << QPoint(500, 300) << openbox << metacity << true;
    // There is no tolerance: one pixel off both expected places is a move.
    QTest::newRow("dragged one pixel") << true << QPoint(276, 154) << openbox << openbox << true;
    QTest::newRow("dragged, no frame before") << true << QPoint(40, 60) << none << openbox << true;
    // The client matches neither 274,127 nor 274,164, so only the false first column keeps this
    // from counting as a drag.
    QTest::newRow("never seen at its place: put there by the window manager (kwin)")
        << false << QPoint(1, 37) << none << QMargins(0, 37, 0, 0) << false;
}

void TestDesktops::movedByUser()
{
    QFETCH(bool, shown);
    QFETCH(QPoint, client);
    QFETCH(QMargins, before);
    QFETCH(QMargins, after);
    QFETCH(bool, moved);
    QCOMPARE(::movedByUser(shown, client, QPoint(274, 127), before, after), moved);
}

void TestDesktops::correctionPlace_data()
{
    // The frame placed at 274,127 in openbox's frame, its client there at 275,154; where the
    // client stands when the size is asked for again, and where it stood when last asked.
    QTest::addColumn<bool>("shown"); // seen at its place
    QTest::addColumn<QPoint>("client");
    QTest::addColumn<std::optional<QPoint>>("askedFrom");
    QTest::addColumn<QPoint>("outerAt");
    const QPoint placed(274, 127);
    QTest::newRow("at its place") << true << QPoint(275, 154) << std::optional(QPoint(275, 154)) << placed;
    // 275,100 is not the client's proper place, but it has not changed since the last request, so
    // the designed corner is asked for again.
    QTest::newRow("a late answer: still where it stood when asked")
        << true << QPoint(275, 100) << std::optional(QPoint(275, 100)) << placed;
    // The user's position is kept by converting the client's corner back to the frame's: 500 - 1 =
    // 499 and 300 - 27 = 273.
    QTest::newRow("moved by the user since asked")
        << true << QPoint(500, 300) << std::optional(QPoint(275, 154)) << QPoint(499, 273);
    QTest::newRow("moved, nothing asked before") << true << QPoint(500, 300) << std::optional<QPoint>() << QPoint(499, 273);
    QTest::newRow("never seen at its place: put elsewhere by the window manager")
        << false << QPoint(500, 300) << std::optional(QPoint(275, 154)) << placed;
}

void TestDesktops::correctionPlace()
{
    QFETCH(bool, shown);
    QFETCH(QPoint, client);
    QFETCH(std::optional<QPoint>, askedFrom);
    QFETCH(QPoint, outerAt);
    QCOMPARE(::correctionPlace(shown, client, QPoint(274, 127), QMargins(1, 27, 1, 6), askedFrom), outerAt);
}

void TestDesktops::layoutScaleAt_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("textHeight");
    QTest::addColumn<int>("scaledGroupTop");
    QTest::newRow("96 dpi, the designed font") << 96 << 13 << 80;
    // Without the designed font the stand-in measures 14: at the designed density no scaling.
    QTest::newRow("96 dpi, another font") << 96 << 14 << 80;
    // The scale follows the measured text height and not the density: 80 * 16 / 13 = 98.46,
    // rounded to 98, where 120 / 96 would give 100. At 72 dpi, 80 * 10 / 13 = 61.5 rounds to 62.
    QTest::newRow("120 dpi") << 120 << 16 << 98;
    QTest::newRow("120 dpi whose font measures the design's") << 120 << 13 << 80;
    QTest::newRow("72 dpi") << 72 << 10 << 62;
}

void TestDesktops::layoutScaleAt()
{
    QFETCH(int, dpi);
    QFETCH(int, textHeight);
    QFETCH(int, scaledGroupTop);
    // The rule returns a callable scale, tried here on one designed coordinate, 80; the 96 and 13
    // are the design's density and text height.
    QCOMPARE(::layoutScaleAt(dpi, 96, textHeight, 13)(80), scaledGroupTop);
}

void TestDesktops::contrastRatio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("the same") << QColor(0x77, 0x77, 0x77) << QColor(0x77, 0x77, 0x77) << 1.0;
    QTest::newRow("order does not matter") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    // WCAG's own figures: #777 on white is just below AA (4.48), #767676 just above (4.54).
    QTest::newRow("#777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    QTest::newRow("#767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    QTest::newRow("Adwaita dark text on white") << QColor(0xee, 0xee, 0xec) << QColor(Qt::white) << 1.16;
}

void TestDesktops::contrastRatio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    // The expected ratios are rounded to two decimals, hence the tolerance; the message prints the
    // ratio actually computed.
    QVERIFY2(qAbs(::contrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(::contrastRatio(a, b))));
}

void TestDesktops::readableTextColour_data()
{
    QTest::addColumn<int>("windowText");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("text");
    QTest::addColumn<int>("background");
    QTest::addColumn<QColor>("drawn");
    const int wt = int(DesignColour::WindowText), white = int(DesignColour::White), window = int(DesignColour::Window);
    // The title: window text on pure white.
    QTest::newRow("light desktop: as the palette says") << 0x000000 << 0xffffff << wt << white << QColor(Qt::black);
    QTest::newRow("light desktop, dark blue text") << 0x000080 << 0xffffff << wt << white << QColor(0, 0, 0x80);
    // Contrast is measured against the fixed white background and not the palette's dark base:
    // #eeeeec on white is about 1.16, so black replaces it.
    QTest::newRow("dark desktop: black as designed") << 0xeeeeec << 0x2d2d2d << wt << white << QColor(Qt::black);
    // The ratio is 4.48, just under the 4.5 threshold, so even this near miss falls back to black.
    QTest::newRow("mid grey text, below 4.5") << 0x777777 << 0xffffff << wt << white << QColor(Qt::black);
    // Two system colours are the desktop's own pair, readable or not by its theme's choice.
    QTest::newRow("dark desktop, text on a field") << 0xeeeeec << 0x2d2d2d << wt << window << QColor(0xee, 0xee, 0xec);
}

void TestDesktops::readableTextColour()
{
    QFETCH(int, windowText);
    QFETCH(int, base);
    QFETCH(int, text);
    QFETCH(int, background);
    QFETCH(QColor, drawn);
    QPalette palette;
    // The table's colours are six hex digits with no alpha; fromRgb ignores alpha and makes them
    // opaque.
    palette.setColor(QPalette::WindowText, QColor::fromRgb(QRgb(windowText)));
    palette.setColor(QPalette::Base, QColor::fromRgb(QRgb(base)));
    QCOMPARE(::readableTextColour(DesignColour(text), DesignColour(background), palette), drawn);
}

// Supplies main with the application object. The moc include after it is needed because a Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestDesktops)
#include "tst_desktops.moc"
