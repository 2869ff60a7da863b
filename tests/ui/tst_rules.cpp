// The window's rules that need no widget: each a table of cases.
#include "rules/ApplicationTitle.h"
#include "rules/DensityScaling.h"
#include "rules/DesignLook.h"
#include "rules/RadioPlacement.h"
#include "rules/ScreenReaderEvents.h"
#include "rules/TabOrder.h"
#include "widgets/ResultBox.h"

#include <QtTest>

// QtTest pairs slots by name: it calls foo_data() to fill a table, then foo() once for each row.
// QFETCH looks a column up by name and type, so one renamed or retyped in the _data slot must
// change in its partner too. A failed QCOMPARE returns from the slot and so ends that row only.
class TestRules : public QObject
{
    Q_OBJECT
private slots:
    void applicationTitle_data();
    void applicationTitle();
    void radioPlacement_data();
    void radioPlacement();
    void densityScaling_data();
    void densityScaling();
    void mulDivRoundsHalvesAwayFromZero();
    void nextStop_data();
    void nextStop();
    void unbrokenRun_data();
    void unbrokenRun();
    void hearsFocusChanges_data();
    void hearsFocusChanges();
};

// The expected title is the file name up to its first dot, the first character left as it is and
// the rest lower-cased: /opt/QUIZ.App.v2 gives QUIZ, then Quiz. Directories go first, so the dot
// in lib.d cuts nothing.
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
    // This letter takes two UTF-16 units in a QString and has to come out whole, with only UIZ
    // after it lower-cased.
    QTest::newRow("first character outside the basic plane") << QString::fromUtf8("𝐐UIZ") << QString::fromUtf8("𝐐uiz");
}

void TestRules::applicationTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    // The :: reaches the function under test; inside the class the bare name would find this slot,
    // which takes no arguments.
    QCOMPARE(::applicationTitle(path), title);
}

// The expected figures fit this sum: the group's height less the text height and 5 is shared among
// four buttons, and half the remainder, rounded down, goes above the first. For 105 and 13 that is
// 87, so each is 21 high with 3 left over, and the first top is 13 + 1 + 1 = 15. Widths are the
// group's less 10.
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
    // 18 - 13 - 5 leaves nothing to share, so the four buttons lie on one another at 14 with
    // height 0.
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
    // The layout follows the text height, not the density: 417 * 16 / 13 = 513.2 gives 513, where
    // 120 / 96 would give 521. Heights are scaled on their own, not as the distance between scaled
    // edges: the bottom edge 185 would go to 228, which less 98 makes 130, not 129.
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
    // A zero divisor gives 0 instead of a division fault.
    QCOMPARE(mulDiv(5, 5, 0), 0);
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
    // -1 needs care backwards: a plain step round the ring of eight from -1 would land on 6, not
    // on the last stop.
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
    // The search has to go all the way round and may end where it began; stopping one short would
    // find no stop.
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

// LongestWord itself is still a word; a run begins one character beyond it. What counts is the
// longest stretch between breaks, not the paragraph's length, hence the ten thousand short words
// that give false.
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
    // These 180 characters offer no place to break. QChar::isSpace() is true for U+00A0, so a rule
    // resting on it alone would see only words of two letters.
    QTest::newRow("words joined by no-break spaces") << QStringLiteral("ab\u00a0cd\u00a0").repeated(30) << true;
}

void TestRules::unbrokenRun()
{
    QFETCH(QString, paragraph);
    QFETCH(bool, unbroken);
    QCOMPARE(hasUnbrokenRun(paragraph), unbroken);
}

// A listener may register for a whole class of events, so the answer is true when the name covers
// a focus or activation event. Case and hyphens make no difference: StateChanged and state-changed
// must give the same answer.
void TestRules::hearsFocusChanges_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("hears");
    // As at-spi2-core's registry names them, and as screen readers register them.
    QTest::newRow("window activation") << QStringLiteral("Window:Activate") << true;
    QTest::newRow("window activation, as registered") << QStringLiteral("window:activate") << true;
    QTest::newRow("every window event") << QStringLiteral("window:") << true;
    QTest::newRow("every window event, bare") << QStringLiteral("Window") << true;
    QTest::newRow("another window event") << QStringLiteral("window:minimize") << false;
    QTest::newRow("focus") << QStringLiteral("focus:") << true;
    QTest::newRow("focused state") << QStringLiteral("Object:StateChanged:Focused") << true;
    QTest::newRow("focused state, as registered") << QStringLiteral("object:state-changed:focused") << true;
    QTest::newRow("every state change") << QStringLiteral("object:state-changed") << true;
    QTest::newRow("active state") << QStringLiteral("object:state-changed:active") << true;
    QTest::newRow("another state") << QStringLiteral("Object:StateChanged:Checked") << false;
    QTest::newRow("every object event") << QStringLiteral("object:") << true;
    QTest::newRow("every object event, bare") << QStringLiteral("Object") << true;
    QTest::newRow("text changes") << QStringLiteral("object:text-changed:insert") << false;
    QTest::newRow("children changes") << QStringLiteral("Object:ChildrenChanged") << false;
    QTest::newRow("mouse") << QStringLiteral("mouse:abs") << false;
    QTest::newRow("documents") << QStringLiteral("document:load-complete") << false;
    QTest::newRow("nothing") << QString() << false;
}

void TestRules::hearsFocusChanges()
{
    QFETCH(QString, event);
    QFETCH(bool, hears);
    QCOMPARE(::hearsFocusChanges(event), hears);
}

// densityScaling() works with fonts, which need a GUI application object, so QTEST_GUILESS_MAIN
// would not do here.
QTEST_MAIN(TestRules)
#include "tst_rules.moc"
