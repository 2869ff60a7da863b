// Which of Qt's platforms the quiz starts on: the environment and the displays it finds, and
// the one line it says where none can show the window.
#include "desktop/linux/DisplayChoice.h"

#include <QtTest>

// The two tests work at different levels. platformChoice hands choosePlatform() made-up facts in a
// struct, so its rows need no display of any kind; deadXDisplayIsUnreachable lets probeXDisplay()
// try real display names. Qt Test pairs platformChoice_data() with platformChoice() by name and
// runs the latter once for each row.
class TestDisplay : public QObject
{
    Q_OBJECT
private slots:
    void platformChoice_data();
    void platformChoice();
    void deadXDisplayIsUnreachable();
};

// A row streams its values in the order the columns are added here, and each value must have
// exactly its column's type. That is why the rows write QByteArray(":0") and not a bare string
// literal.
void TestDisplay::platformChoice_data()
{
    // What the environment and the displays say, and the platform chosen or the words the
    // one-line error must hold (an empty platform means the quiz exits with that line).
    QTest::addColumn<QByteArray>("requested");
    // Empty stands for DISPLAY not being set; the rows that leave it empty and mention the X
    // display expect the words "DISPLAY is not set".
    QTest::addColumn<QByteArray>("xDisplay");
    QTest::addColumn<XDisplayState>("x");
    QTest::addColumn<QByteArray>("waylandDisplay");
    // Kept apart from the display's name, so that a row can name a Wayland display on which
    // nothing answers.
    QTest::addColumn<bool>("waylandReachable");
    QTest::addColumn<QList<QByteArray>>("waylandPlugins"); // the names qt6-wayland's plugins answer to
    QTest::addColumn<QByteArray>("platform");
    // Fragments that must all occur in the error, not its full wording. Rows that choose a
    // platform leave the list empty.
    QTest::addColumn<QStringList>("errorMentions");
    using X = XDisplayState;
    const QStringList none;
    const QList<QByteArray> wayland = {"wayland", "wayland-egl", "wayland-xcomposite-egl", "wayland-xcomposite-glx"};
    const QList<QByteArray> noWayland;
    QTest::newRow("X11") << QByteArray() << QByteArray(":0") << X::Usable << QByteArray() << false << noWayland
                         << QByteArray("xcb") << none;
    // With nothing requested, a usable X display wins even where Wayland is reachable and its
    // plugins are there. The rows after this one take X away step by step.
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
    // The Wayland plugins are installed here but no Wayland display is named, so the plugins alone
    // must not lead to Wayland.
    QTest::newRow("dead X display") << QByteArray() << QByteArray(":987") << X::Unreachable << QByteArray() << false
                                    << wayland << QByteArray() << QStringList{"X display :987", "set DISPLAY"};
    QTest::newRow("no display at all") << QByteArray() << QByteArray() << X::Unreachable << QByteArray() << false
                                       << wayland << QByteArray() << QStringList{"DISPLAY is not set"};
    QTest::newRow("X display that does not answer, no Wayland")
        << QByteArray() << QByteArray("10.0.0.1:0") << X::Silent << QByteArray() << false << wayland << QByteArray()
        << QStringList{"X display 10.0.0.1:0", "does not answer", "set DISPLAY"};
    // An 8-bit screen is not treated like a dead or silent one: with nothing requested the choice
    // ends in an error, although Wayland could start. Only a requested list moves past such a
    // screen, as a row further down shows.
    QTest::newRow("8-bit screen: it answers, so no Wayland")
        << QByteArray() << QByteArray(":5") << X::OnlyEightBit << QByteArray("wayland-0") << true << wayland
        << QByteArray() << QStringList{"X display :5", "8 bits"};
    // A single requested platform is binding. Wayland would work here, yet the result is the X
    // display's error.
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
    // The requested name itself must be among the plugin names: "wayland" being there does not
    // make "wayland-egl" startable.
    QTest::newRow("wayland-egl judged by its own plugin")
        << QByteArray("wayland-egl") << QByteArray() << X::Unreachable << QByteArray("wayland-0") << true
        << QList<QByteArray>{"wayland"} << QByteArray() << QStringList{"\"wayland-egl\"", "qt6-wayland"};
    QTest::newRow("wayland-egl with its plugin")
        << QByteArray("wayland-egl") << QByteArray() << X::Unreachable << QByteArray("wayland-0") << true << wayland
        << QByteArray("wayland-egl") << none;
    QTest::newRow("offscreen asked for") << QByteArray("offscreen") << QByteArray() << X::Unreachable << QByteArray()
                                         << false << noWayland << QByteArray("offscreen") << none;
    // The X display is usable, but an unknown request must not fall back to xcb.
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
    // The first entry fails on the 8-bit screen. The second loses the blank in front of it but
    // keeps its capital letter, so " Wayland" comes back as "Wayland".
    QTest::newRow("a list: past an 8-bit screen")
        << QByteArray("xcb:nomitshm; Wayland") << QByteArray(":5") << X::OnlyEightBit << QByteArray("wayland-0") << true
        << wayland << QByteArray("Wayland") << none;
    // The empty entry between the two semicolons is skipped and does not end the search.
    QTest::newRow("a list: past a platform with no plugin, options kept")
        << QByteArray("nosuch;;offscreen:fontconfig") << QByteArray() << X::Unreachable << QByteArray() << false
        << noWayland << QByteArray("offscreen:fontconfig") << none;
    // When every entry fails, the one error line must give the reason for each of them, here the X
    // display's and the Wayland display's.
    QTest::newRow("a list of which none can start")
        << QByteArray("xcb;wayland") << QByteArray(":987") << X::Unreachable << QByteArray("wayland-0") << false
        << wayland << QByteArray()
        << QStringList{"X display :987", "nothing answers on the Wayland display wayland-0", "set DISPLAY"};
    // "OffScreen" matches the plugin "offscreen" whatever its case, and comes back exactly as it
    // was written, options included.
    QTest::newRow("options and case as Qt takes them")
        << QByteArray("OffScreen:fontconfig") << QByteArray() << X::Unreachable << QByteArray() << false << noWayland
        << QByteArray("OffScreen:fontconfig") << none;
}

void TestDisplay::platformChoice()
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
    // The fields are filled by position, and three of them are QByteArrays: two swapped ones would
    // still compile and only show up as odd failures. Keep this order in step with DisplayFacts.
    const PlatformChoice choice =
        choosePlatform(DisplayFacts{requested, xDisplay, x, waylandDisplay, waylandReachable, plugins});
    QCOMPARE(choice.platform, platform);
    // Exactly one of the two results is filled: a platform comes with an empty error, and an empty
    // platform with an error text.
    QCOMPARE(choice.error.isEmpty(), platform.size() > 0);
    QVERIFY(!choice.error.contains(QLatin1Char('\n')));
    for (const QString &words : errorMentions)
        QVERIFY2(choice.error.contains(words), qPrintable(choice.error));
}

// The only test here that runs the real probe. All three names must give Unreachable and not
// Silent, the state for a server that does not answer.
void TestDisplay::deadXDisplayIsUnreachable()
{
    QCOMPARE(probeXDisplay(QByteArray()), XDisplayState::Unreachable);
    QCOMPARE(probeXDisplay(":64987"), XDisplayState::Unreachable); // no server there
    // Names under .invalid are reserved and never resolve, so this covers a failed host lookup.
    QCOMPARE(probeXDisplay("no-such-host.invalid:0"), XDisplayState::Unreachable);
}

// Supplies main() and the application object. The moc file has to be included below because the
// Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestDisplay)
#include "tst_display.moc"
