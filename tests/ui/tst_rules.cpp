// The window's rules that need no widget: each a table of cases.
#include "desktop/DisplayChoice.h"
#include "desktop/QuitSignals.h"
#include "rules/ApplicationTitle.h"
#include "rules/DensityScaling.h"
#include "rules/DesignLook.h"
#include "rules/RadioPlacement.h"
#include "rules/TabOrder.h"
#include "widgets/ResultBox.h"

#include <QtTest>

class TestRules : public QObject
{
    Q_OBJECT
private slots:
    void quitSignalEndsAtOnce_data();
    void quitSignalEndsAtOnce();
    void applicationTitle_data();
    void applicationTitle();
    void radioPlacement_data();
    void radioPlacement();
    void densityScaling_data();
    void densityScaling();
    void mulDivRoundsHalvesAwayFromZero();
    void nextStop_data();
    void nextStop();
    void platformChoice_data();
    void platformChoice();
    void deadXDisplayIsUnreachable();
    void unbrokenRun_data();
    void unbrokenRun();
};

void TestRules::applicationTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("installed program") << "/usr/bin/interfaces-quiz"
                                       << "interfaces-quiz";
    QTest::newRow("cut at the first dot") << "/opt/QUIZ.App.v2"
                                          << "Quiz";
    QTest::newRow("first letter kept") << "Project1.exe"
                                       << "Project1";
    QTest::newRow("Cyrillic lower-cased") << "/home/u/ТЕСТ.bin"
                                          << "Тест";
    QTest::newRow("dot in a directory only") << "/usr/lib.d/QuizApp"
                                             << "Quizapp";
    QTest::newRow("name starting with a dot") << "/tmp/.quiz"
                                              << "";
    QTest::newRow("first character outside the basic plane") << QString::fromUtf8("𝐐UIZ") << QString::fromUtf8("𝐐uiz");
}

void TestRules::applicationTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(::applicationTitle(path), title);
}

void TestRules::radioPlacement_data()
{
    QTest::addColumn<QSize>("group");
    QTest::addColumn<int>("textHeight");
    QTest::addColumn<QList<int>>("tops");
    QTest::addColumn<QSize>("button");
    QTest::newRow("designed group at 96 dpi") << QSize(417, 105) << 13 << QList<int>{15, 36, 57, 78} << QSize(407, 21);
    QTest::newRow("no remainder") << QSize(100, 106) << 13 << QList<int>{14, 36, 58, 80} << QSize(90, 22);
    QTest::newRow("remainder 2 splits") << QSize(100, 104) << 13 << QList<int>{15, 36, 57, 78} << QSize(90, 21);
    QTest::newRow("scaled group at 120 dpi") << QSize(513, 129) << 16 << QList<int>{17, 44, 71, 98} << QSize(503, 27);
    QTest::newRow("group too small for its buttons")
        << QSize(20, 18) << 13 << QList<int>{14, 14, 14, 14} << QSize(10, 0);
}

void TestRules::radioPlacement()
{
    QFETCH(QSize, group);
    QFETCH(int, textHeight);
    QFETCH(QList<int>, tops);
    QFETCH(QSize, button);
    const QList<QRect> rects = radioButtonRects(group, textHeight, 4);
    QCOMPARE(rects.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(rects[i].topLeft(), QPoint(8, tops[i]));
        QCOMPARE(rects[i].size(), button);
    }
}

void TestRules::densityScaling_data()
{
    // The default font's pixel height at a density, its text height in the stand-in font,
    // and where that puts a control designed at 152, 80, 417 by 105.
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("fontPixels");
    QTest::addColumn<int>("textHeight");
    QTest::addColumn<QRect>("group");
    QTest::newRow("96 dpi") << 96 << 11 << 13 << QRect(152, 80, 417, 105);
    QTest::newRow("120 dpi") << 120 << 14 << 16 << QRect(187, 98, 513, 129);
    QTest::newRow("144 dpi") << 144 << 17 << 20 << QRect(234, 123, 642, 162);
}

void TestRules::densityScaling()
{
    QFETCH(int, dpi);
    QFETCH(int, fontPixels);
    QFETCH(int, textHeight);
    QFETCH(QRect, group);
    QCOMPARE(defaultFontPixels(11, dpi, 96), fontPixels);
    QCOMPARE(::textHeight(designFont(FontDesign{"MS Sans Serif", 11}, fontPixels)), textHeight);
    const LayoutScale scale(textHeight, 13);
    QCOMPARE(scale.isIdentity(), dpi == 96);
    QCOMPARE(scale(QRect(152, 80, 417, 105)), group);
}

void TestRules::mulDivRoundsHalvesAwayFromZero()
{
    QCOMPARE(mulDiv(11, 144, 96), 17); // 16.5
    QCOMPARE(mulDiv(-11, 144, 96), -17);
    QCOMPARE(mulDiv(11, 120, 96), 14); // 13.75
    QCOMPARE(mulDiv(10, 7, 3), 23);    // 23.33
    QCOMPARE(mulDiv(5, 5, 0), 0);
}

void TestRules::quitSignalEndsAtOnce_data()
{
    QTest::addColumn<bool>("loopRunning");
    QTest::addColumn<bool>("first");
    QTest::addColumn<int>("msSinceFirst");
    QTest::addColumn<bool>("atOnce");
    QTest::newRow("first, before the event loop: nothing to lose") << false << true << 0 << true;
    QTest::newRow("first, the loop running: ends the loop") << true << true << 0 << false;
    QTest::newRow("a burst: at once after the first") << true << false << 0 << false;
    QTest::newRow("a burst: just inside the repeat time") << true << false << QuitSignals::RepeatAfterMs - 1 << false;
    QTest::newRow("a repeat: at the repeat time") << true << false << QuitSignals::RepeatAfterMs << true;
    QTest::newRow("a repeat: long after") << true << false << 60000 << true;
}

void TestRules::quitSignalEndsAtOnce()
{
    QFETCH(bool, loopRunning);
    QFETCH(bool, first);
    QFETCH(int, msSinceFirst);
    QFETCH(bool, atOnce);
    QCOMPARE(::quitSignalEndsAtOnce(loopRunning, first, msSinceFirst), atOnce);
}

void TestRules::nextStop_data()
{
    // The window's focusable controls in tab order: «Закрыть», questions 1 to 5, «Проверить»,
    // the result box; which are tab stops (every enabled control: a question whatever is
    // chosen in it), the control the focus is on (-1: none), and the control Tab or
    // Shift+Tab goes to.
    QTest::addColumn<QList<bool>>("isStop");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("next");
    const QList<bool> all(8, true);
    QTest::newRow("first stop when nothing has focus") << all << -1 << true << 0;
    QTest::newRow("last stop backwards from nothing") << all << -1 << false << 7;
    QTest::newRow("from «Закрыть» to question 1") << all << 0 << true << 1;
    QTest::newRow("back from «Проверить» to question 5") << all << 6 << false << 5;
    QTest::newRow("wraps forwards") << all << 7 << true << 0;
    QTest::newRow("wraps backwards") << all << 0 << false << 7;
    QList<bool> withoutThird = all;
    withoutThird[3] = false;
    QTest::newRow("over a disabled question forwards") << withoutThird << 2 << true << 4;
    QTest::newRow("over a disabled question backwards") << withoutThird << 4 << false << 2;
    QList<bool> onlyCheck(8, false);
    onlyCheck[6] = true;
    QTest::newRow("the only stop, from itself") << onlyCheck << 6 << true << 6;
    QTest::newRow("the only stop, from elsewhere backwards") << onlyCheck << 1 << false << 6;
    QTest::newRow("no stop at all") << QList<bool>(8, false) << 0 << true << -1;
    QTest::newRow("no controls") << QList<bool>() << -1 << true << -1;
}

void TestRules::nextStop()
{
    QFETCH(QList<bool>, isStop);
    QFETCH(int, from);
    QFETCH(bool, forward);
    QFETCH(int, next);
    QCOMPARE(::nextStop(isStop, from, forward), next);
}

void TestRules::platformChoice_data()
{
    // What the environment and the displays say, and the platform chosen or the words the
    // one-line error must hold (an empty platform means the quiz exits with that line).
    QTest::addColumn<QByteArray>("requested");
    QTest::addColumn<QByteArray>("xDisplay");
    QTest::addColumn<XDisplayState>("x");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<bool>("waylandReachable");
    QTest::addColumn<QList<QByteArray>>("waylandPlugins"); // the names qt6-wayland's plugins answer to
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<QStringList>("errorMentions");
    using X = XDisplayState;
    const QStringList none;
    const QList<QByteArray> wayland = {"wayland", "wayland-egl", "wayland-xcomposite-egl", "wayland-xcomposite-glx"};
    const QList<QByteArray> noWayland;
    QTest::newRow("X11") << QByteArray() << QByteArray(":0") << X::Usable << QByteArray() << false << noWayland
                         << QByteArray("xcb") << none;
    QTest::newRow("X11 although Wayland is there too")
        << QByteArray() << QByteArray(":0") << X::Usable << QByteArray("wayland-0") << true << wayland
        << QByteArray("xcb") << none;
    QTest::newRow("Wayland without an X display")
        << QByteArray() << QByteArray() << X::Unreachable << QByteArray("wayland-0") << true << wayland
        << QByteArray("wayland") << none;
    QTest::newRow("Wayland when the X display is dead")
        << QByteArray() << QByteArray(":987") << X::Unreachable << QByteArray("wayland-0") << true << wayland
        << QByteArray("wayland") << none;
    QTest::newRow("Wayland when the X server does not answer")
        << QByteArray() << QByteArray(":5") << X::Silent << QByteArray("wayland-0") << true << wayland
        << QByteArray("wayland") << none;
    QTest::newRow("Wayland without Qt's plugin")
        << QByteArray() << QByteArray() << X::Unreachable << QByteArray("wayland-0") << true << noWayland
        << QByteArray() << QStringList{"DISPLAY is not set", "wayland-0", "qt6-wayland"};
    QTest::newRow("a Wayland socket nobody answers on")
        << QByteArray() << QByteArray(":1") << X::Unreachable << QByteArray("wayland-1") << false << wayland
        << QByteArray() << QStringList{":1", "nothing answers", "wayland-1"};
    QTest::newRow("dead X display") << QByteArray() << QByteArray(":987") << X::Unreachable << QByteArray() << false
                                    << wayland << QByteArray() << QStringList{"X display :987", "set DISPLAY"};
    QTest::newRow("no display at all") << QByteArray() << QByteArray() << X::Unreachable << QByteArray() << false
                                       << wayland << QByteArray() << QStringList{"DISPLAY is not set"};
    QTest::newRow("X display that does not answer, no Wayland")
        << QByteArray() << QByteArray("10.0.0.1:0") << X::Silent << QByteArray() << false << wayland << QByteArray()
        << QStringList{"X display 10.0.0.1:0", "does not answer", "set DISPLAY"};
    QTest::newRow("8-bit screen: it answers, so no Wayland")
        << QByteArray() << QByteArray(":5") << X::OnlyEightBit << QByteArray("wayland-0") << true << wayland
        << QByteArray() << QStringList{"X display :5", "8 bits"};
    QTest::newRow("X11 asked for, display dead: no Wayland instead")
        << QByteArray("xcb") << QByteArray(":987") << X::Unreachable << QByteArray("wayland-0") << true << wayland
        << QByteArray() << QStringList{":987", "set DISPLAY"};
    QTest::newRow("X11 asked for, 8-bit screen")
        << QByteArray("xcb") << QByteArray(":5") << X::OnlyEightBit << QByteArray() << false << noWayland
        << QByteArray() << QStringList{"8 bits"};
    QTest::newRow("X11 asked for with options")
        << QByteArray("xcb:nomitshm") << QByteArray(":0") << X::Usable << QByteArray() << false << noWayland
        << QByteArray("xcb:nomitshm") << none;
    QTest::newRow("Wayland asked for") << QByteArray("wayland") << QByteArray() << X::Unreachable
                                       << QByteArray("wayland-0") << true << wayland << QByteArray("wayland") << none;
    QTest::newRow("Wayland asked for, no compositor")
        << QByteArray("wayland") << QByteArray() << X::Unreachable << QByteArray("wayland-0") << false << wayland
        << QByteArray() << QStringList{"QT_QPA_PLATFORM=wayland", "nothing answers", "wayland-0"};
    QTest::newRow("Wayland asked for, no plugin")
        << QByteArray("wayland-egl") << QByteArray() << X::Unreachable << QByteArray("wayland-0") << true << noWayland
        << QByteArray() << QStringList{"QT_QPA_PLATFORM=wayland-egl", "qt6-wayland"};
    QTest::newRow("wayland-egl judged by its own plugin")
        << QByteArray("wayland-egl") << QByteArray() << X::Unreachable << QByteArray("wayland-0") << true
        << QList<QByteArray>{"wayland"} << QByteArray() << QStringList{"\"wayland-egl\"", "qt6-wayland"};
    QTest::newRow("wayland-egl with its plugin")
        << QByteArray("wayland-egl") << QByteArray() << X::Unreachable << QByteArray("wayland-0") << true << wayland
        << QByteArray("wayland-egl") << none;
    QTest::newRow("offscreen asked for") << QByteArray("offscreen") << QByteArray() << X::Unreachable << QByteArray()
                                         << false << noWayland << QByteArray("offscreen") << none;
    QTest::newRow("a platform Qt has no plugin for")
        << QByteArray("nosuchplatform") << QByteArray(":0") << X::Usable << QByteArray() << false << noWayland
        << QByteArray() << QStringList{"QT_QPA_PLATFORM=nosuchplatform", "no platform plugin \"nosuchplatform\""};
    QTest::newRow("a list: the first that starts")
        << QByteArray("xcb;wayland") << QByteArray(":0") << X::Usable << QByteArray("wayland-0") << true << wayland
        << QByteArray("xcb") << none;
    QTest::newRow("a list: past a dead X display")
        << QByteArray("xcb;wayland") << QByteArray(":987") << X::Unreachable << QByteArray("wayland-0") << true
        << wayland << QByteArray("wayland") << none;
    QTest::newRow("a list: past an X server that does not answer")
        << QByteArray("xcb;wayland") << QByteArray(":5") << X::Silent << QByteArray("wayland-0") << true << wayland
        << QByteArray("wayland") << none;
    QTest::newRow("a list: past an 8-bit screen")
        << QByteArray("xcb:nomitshm; Wayland") << QByteArray(":5") << X::OnlyEightBit << QByteArray("wayland-0") << true
        << wayland << QByteArray("Wayland") << none;
    QTest::newRow("a list: past a platform with no plugin, options kept")
        << QByteArray("nosuch;;offscreen:fontconfig") << QByteArray() << X::Unreachable << QByteArray() << false
        << noWayland << QByteArray("offscreen:fontconfig") << none;
    QTest::newRow("a list of which none can start")
        << QByteArray("xcb;wayland") << QByteArray(":987") << X::Unreachable << QByteArray("wayland-0") << false
        << wayland << QByteArray()
        << QStringList{"X display :987", "nothing answers on the Wayland display wayland-0", "set DISPLAY"};
    QTest::newRow("options and case as Qt takes them")
        << QByteArray("OffScreen:fontconfig") << QByteArray() << X::Unreachable << QByteArray() << false << noWayland
        << QByteArray("OffScreen:fontconfig") << none;
}

void TestRules::platformChoice()
{
    QFETCH(QByteArray, requested);
    QFETCH(QByteArray, xDisplay);
    QFETCH(XDisplayState, x);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(bool, waylandReachable);
    QFETCH(QList<QByteArray>, waylandPlugins);
    QFETCH(QByteArray, platform);
    QFETCH(QStringList, errorMentions);
    // Qt's plugins of a Debian system, and those of qt6-wayland where the row has them.
    const QList<QByteArray> plugins =
        QList<QByteArray>{"eglfs", "linuxfb", "minimal", "minimalegl", "offscreen", "vkkhrdisplay", "vnc", "xcb"} +
        waylandPlugins;
    const PlatformChoice choice =
        choosePlatform(DisplayFacts{requested, xDisplay, x, waylandDisplay, waylandReachable, plugins});
    QCOMPARE(choice.platform, platform);
    QCOMPARE(choice.error.isEmpty(), platform.size() > 0);
    QVERIFY(!choice.error.contains(QLatin1Char('\n')));
    for (const QString &words : errorMentions)
        QVERIFY2(choice.error.contains(words), qPrintable(choice.error));
}

void TestRules::deadXDisplayIsUnreachable()
{
    QCOMPARE(probeXDisplay(QByteArray()), XDisplayState::Unreachable);
    QCOMPARE(probeXDisplay(":64987"), XDisplayState::Unreachable); // no server there
    QCOMPARE(probeXDisplay("no-such-host.invalid:0"), XDisplayState::Unreachable);
}

void TestRules::unbrokenRun_data()
{
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<bool>("unbroken");
    const QString word(LongestWord, QLatin1Char('x'));
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("the longest word") << word << false;
    QTest::newRow("one character more") << word + "x" << true;
    QTest::newRow("many short words") << QStringLiteral("Шина PCI ").repeated(10000) << false;
    QTest::newRow("two longest words") << word + " " + word << false;
    QTest::newRow("a tab breaks too") << word + "\t" + word << false;
    QTest::newRow("a long run after words") << "ordinary words, then " + word + "yz" << true;
    QTest::newRow("Cyrillic run") << QString(LongestWord + 1, QChar(0x0448)) << true;
    QTest::newRow("words joined by no-break spaces") << QStringLiteral("ab\u00a0cd\u00a0").repeated(30) << true;
}

void TestRules::unbrokenRun()
{
    QFETCH(QString, paragraph);
    QFETCH(bool, unbroken);
    QCOMPARE(hasUnbrokenRun(paragraph), unbroken);
}

QTEST_MAIN(TestRules)
#include "tst_rules.moc"
