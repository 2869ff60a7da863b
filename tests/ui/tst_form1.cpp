// The quiz window on Qt's offscreen platform: real widgets, real clicks and keys.
#include "Unit1.h"
#include "rules/DesignLook.h"
#include "widgets/PictureControl.h"
#include "widgets/RadioGroup.h"
#include "widgets/ResultBox.h"
#include "widgets/StaticText.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QtTest>

#include <memory>

namespace {

using Selection = QList<int>; // the option to click per question, -1 for none

// In question order, so index 0 is question 1. Selection uses the same order. The pointers are
// good only as long as the form lives.
QList<RadioGroup *> groups(const TForm1 &form)
{
    return {form.RadioGroup1, form.RadioGroup2, form.RadioGroup3, form.RadioGroup4, form.RadioGroup5};
}

// Reads the state back in the form that choose() takes, with -1 for a question without a choice,
// so that tests can compare the two directly.
Selection selection(const TForm1 &form)
{
    Selection s;
    for (RadioGroup *group : groups(form))
        s.append(group->itemIndex());
    return s;
}

// Clicks like a user, one option per question. A -1 skips the question and leaves an earlier
// choice standing; it does not clear it. The list needs five entries, since the loop runs over the
// groups and not over the choices.
void choose(TForm1 &form, const Selection &choices)
{
    const QList<RadioGroup *> all = groups(form);
    for (int n = 0; n < all.size(); ++n)
        if (choices[n] >= 0)
            QTest::mouseClick(all[n]->buttons()[choices[n]], Qt::LeftButton);
}

// The score line without any line break. Whether a break goes before or after it depends on what
// the result box held, so each test adds its own.
QString line(int score) { return QStringLiteral("Ответил верно на %1 из 5-и вопросов").arg(score); }

// "Button2", "memo1", or "RadioGroup3/2" for the third group's third button.
QString focusName()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return QStringLiteral("none");
    if (auto *radio = qobject_cast<QRadioButton *>(focus)) {
        // The cast is unchecked: it relies on every radio button in the window being a direct
        // child of a RadioGroup. The index in the name counts from 0, so "RadioGroup3/2" is the
        // third button.
        auto *group = static_cast<RadioGroup *>(radio->parentWidget());
        return group->objectName() + QLatin1Char('/') + QString::number(group->buttons().indexOf(radio));
    }
    return focus->objectName();
}

// Each caller gets a fresh window, destroyed when its test ends, so no choice or text carries over
// to the next test. At the default 96 dpi the design's coordinates are pixels. qFail() is called
// directly because QVERIFY returns without a value, which a function returning a pointer cannot
// do.
std::unique_ptr<TForm1> shownForm(int dpi = 96)
{
    auto form = std::make_unique<TForm1>(dpi);
    form->show();
    form->activateWindow();
    // The focus rows need an active window: without one they would fail for another reason.
    if (!QTest::qWaitForWindowActive(form.get()))
        QTest::qFail("the window did not become active", __FILE__, __LINE__);
    return form;
}

} // namespace

// Qt Test runs initTestCase() first and then the slots in the order they are declared. The tests
// share one QApplication with its palette and loaded translations, so a test that changes those
// must undo it or be placed with care.
class TestForm1 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Must stay ahead of every test that could open a menu: it begins by checking that Qt's scroll
    // bar texts are still untranslated.
    void scrollBarMenuIsRussianAtFirstUse();
    void startsUntouched();
    void focusAndCirclesStandOut_data();
    void focusAndCirclesStandOut();
    void checkAppendsTheScore_data();
    void checkAppendsTheScore();
    void everyCheckAddsOneLine();
    void userTextStaysBeforeTheLine_data();
    void userTextStaysBeforeTheLine();
    void caretEndsBehindTheNewLine();
    void addingTouchesOnlyTheEnd();
    void choosingAloneWritesNothing();
    void noActionUnchoosesAnOption();
    void closeButtonHides();
    void screenReaderTakesEachKindAsDesigned();

    void controlsStandAsDesigned_data();
    void controlsStandAsDesigned();
    void radioButtonsStandByTheGroupRule();
    void radioButtonsFollowTheGroupsFont();
    void fontsAreTheDesignsCharacterHeights();
    void coloursComeFromThePalette();
    void resizingMovesNothing();
    void smallWindowScrolls();
    void keyboard_data();
    void keyboard();
    void layoutScalesAt120Dpi();
};

// The state the other tests start from: no choice, an empty result box and the focus on Button2,
// from which the keyboard rows count their steps.
void TestForm1::startsUntouched()
{
    auto form = shownForm();
    QCOMPARE(selection(*form), Selection({-1, -1, -1, -1, -1}));
    QVERIFY(form->memo1->document()->isEmpty());
    QCOMPARE(focusName(), QStringLiteral("Button2"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Тест"));
    QCOMPARE(form->Label1->text(), QStringLiteral("ИНТЕРФЕСЫ"));
    QCOMPARE(form->Label2->text(), QStringLiteral("Тест по дициплине \"Информатика\""));
    QCOMPARE(form->Label3->text(), QStringLiteral("Разработчик Тарлин Н."));
    QCOMPARE(form->Button1->text(), QStringLiteral("Проверить"));
    QCOMPARE(form->Button2->text(), QStringLiteral("Закрыть"));
    QCOMPARE(form->RadioGroup2->title(), QStringLiteral("Назначение шины НyреrТrаnsport"));
    QCOMPARE(form->RadioGroup3->buttons()[3]->text(), QStringLiteral("3 Шина для микропроцессора"));
}

// The rows together fix the right options as 0, 0, 0, 3, 0. Choosing the top one everywhere
// therefore scores 4, as question 4 wants its last option. A question without a choice counts as
// not right and is no error.
void TestForm1::checkAppendsTheScore_data()
{
    QTest::addColumn<Selection>("choices");
    QTest::addColumn<int>("score");
    QTest::newRow("nothing chosen") << Selection{-1, -1, -1, -1, -1} << 0;
    QTest::newRow("all right") << Selection{0, 0, 0, 3, 0} << 5;
    QTest::newRow("top option everywhere") << Selection{0, 0, 0, 0, 0} << 4;
    QTest::newRow("only question 4") << Selection{-1, -1, -1, 3, -1} << 1;
    QTest::newRow("questions 1, 2 and 4") << Selection{0, 0, -1, 3, -1} << 3;
    QTest::newRow("all wrong") << Selection{3, 2, 1, 0, 2} << 0;
}

void TestForm1::checkAppendsTheScore()
{
    QFETCH(Selection, choices);
    QFETCH(int, score);
    auto form = shownForm();
    choose(*form, choices);
    // Makes sure the clicks arrived before the score is judged; otherwise a missed click would
    // look like a scoring mistake.
    QCOMPARE(selection(*form), choices);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // In an empty box the line goes first, without a break before it, and gets a break of its own
    // behind it.
    QCOMPARE(form->memo1->toPlainText(), line(score) + QLatin1Char('\n'));
    QCOMPARE(selection(*form), choices); // a check changes no choice
}

void TestForm1::everyCheckAddsOneLine()
{
    auto form = shownForm();
    choose(*form, {0, -1, -1, -1, -1});
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(form->Button1, Qt::LeftButton);
    // The -1 for question 1 leaves the option chosen above in place, so questions 1, 2 and 4 are
    // right now and the score is 3.
    choose(*form, {-1, 0, -1, 3, -1});
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(form->memo1->toPlainText(), line(1) + "\n" + line(1) + "\n" + line(1) + "\n" + line(3) + "\n");
    QCOMPARE(form->memo1->document()->blockCount(), 5); // four lines and the empty one after the last break
}

// The rule under test: text that ends with a break, or an empty box, gets the line and a break
// behind it. Text without a final break gets a break first and none after the line, so "моё"
// becomes "моё", a break and the score line, and ends there.
void TestForm1::userTextStaysBeforeTheLine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::newRow("ending with a break") << "моё\n"
                                         << "моё\n" + line(0) + "\n";
    QTest::newRow("without a final break") << "моё"
                                           << "моё\n" + line(0);
    QTest::newRow("two lines, no final break") << "a\nb"
                                               << "a\nb\n" + line(0);
    QTest::newRow("only a break") << "\n"
                                  << "\n" + line(0) + "\n";
    // Shift+Enter types a soft line break (U+2028); it ends a line all the same.
    QTest::newRow("ending with Shift+Enter")
        << QString("моё") + QChar(QChar::LineSeparator) << "моё\n" + line(0) + "\n";
    // U+0001, Ctrl+A's control code, presses Ctrl+A: the caret at the end, all of it selected.
    QTest::newRow("all of it selected") << QString("моё\nещё") + QChar(1) << "моё\nещё\n" + line(0);
}

void TestForm1::userTextStaysBeforeTheLine()
{
    QFETCH(QString, typed);
    QFETCH(QString, after);
    auto form = shownForm();
    form->memo1->setFocus();
    // Types the text key by key, so that the box's own key handling is part of the test. Return,
    // Shift+Return and Ctrl+A are sent as real keys. Other characters travel as the event's text
    // under Key_unknown, because a Cyrillic letter has no key code to name here.
    for (QChar c : typed) {
        if (c == QLatin1Char('\n'))
            QTest::keyClick(form->memo1, Qt::Key_Return);
        else if (c == QChar::LineSeparator)
            QTest::keyClick(form->memo1, Qt::Key_Return, Qt::ShiftModifier);
        else if (c == QChar(1))
            QTest::keyClick(form->memo1, Qt::Key_A, Qt::ControlModifier);
        else
            QTest::sendKeyEvent(QTest::Click, form->memo1, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Checks the typing before the button is pressed. toPlainText() gives a soft break as an
    // ordinary one, and Ctrl+A leaves no character behind, so both are converted in the expected
    // text.
    QCOMPARE(form->memo1->toPlainText(), QString(typed).replace(QChar::LineSeparator, '\n').remove(QChar(1)));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(form->memo1->toPlainText(), after);
    // The next check follows the rule again on what is there now.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // A box that ended with a break ends with one again, and one that did not still does not. For
    // "моё" the second click adds a break and the line; for "моё" with a break it adds the line
    // and a break.
    QCOMPARE(form->memo1->toPlainText(),
             after + (after.endsWith('\n') ? "" : "\n") + line(0) + (after.endsWith('\n') ? "\n" : ""));
}

// The caret is put at the start first, so that ending at the end proves it was moved. A text
// document counts a final paragraph mark as a character, hence the -1: "first", a break and
// "second" make 12 characters, characterCount() says 13, and the last caret position is 12.
void TestForm1::caretEndsBehindTheNewLine()
{
    auto form = shownForm();
    form->memo1->setPlainText(QStringLiteral("first\nsecond"));
    form->memo1->moveCursor(QTextCursor::Start);
    form->Button1Click();
    QCOMPARE(form->memo1->textCursor().position(), form->memo1->document()->characterCount() - 1);
    QVERIFY(!form->memo1->textCursor().hasSelection());
}

// Rewriting the whole text would give the same words but report removed characters. The test
// therefore listens to the document itself and allows a single change, at the old end, that
// removes nothing.
void TestForm1::addingTouchesOnlyTheEnd()
{
    auto form = shownForm();
    form->memo1->setPlainText(QStringLiteral("earlier text\nmore of it"));
    const int end = form->memo1->document()->characterCount() - 1;
    // Attached only after setPlainText(), whose own change would otherwise be counted.
    QSignalSpy changes(form->memo1->document(), &QTextDocument::contentsChange);
    form->Button1Click();
    QCOMPARE(changes.size(), 1);
    const QList<QVariant> change = changes.takeFirst(); // position, removed, added
    QCOMPARE(change[0].toInt(), end);
    QCOMPARE(change[1].toInt(), 0);
    // The text has no final break, so one break comes before the line: 1 + 34 = 35 characters
    // added, at position 23.
    QCOMPARE(change[2].toInt(), 1 + line(0).size());
}

// First a wrong option in every group, then the right one in every group: neither round may write
// a score before Button1 is pressed.
void TestForm1::choosingAloneWritesNothing()
{
    auto form = shownForm();
    choose(*form, {1, 2, 3, 0, 1});
    choose(*form, {0, 0, 0, 3, 0});
    QVERIFY(form->memo1->document()->isEmpty());
}

// Neither a second click nor Space on the chosen option may clear it, so a question once answered
// stays answered.
void TestForm1::noActionUnchoosesAnOption()
{
    auto form = shownForm();
    choose(*form, {2, -1, -1, -1, -1});
    QTest::mouseClick(form->RadioGroup1->buttons()[2], Qt::LeftButton); // the chosen one again
    QCOMPARE(selection(*form), Selection({2, -1, -1, -1, -1}));
    form->RadioGroup1->buttons()[2]->setFocus();
    QTest::keyClick(form->RadioGroup1->buttons()[2], Qt::Key_Space);
    QCOMPARE(selection(*form), Selection({2, -1, -1, -1, -1}));
}

// Closing hides the window but must not delete it: the unique_ptr still owns the form, and the
// test reads it and its button afterwards. The button reports itself hidden because its window is.
void TestForm1::closeButtonHides()
{
    auto form = shownForm();
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QVERIFY(!form->Button2->isVisible());
}

// The program's own accessible kinds are found by class: a class renamed, or matched by a name
// it no longer has, would leave Qt's defaults here (a scroll area, a group box, an unnamed label).
void TestForm1::screenReaderTakesEachKindAsDesigned()
{
    TForm1 form(96);
    // The interfaces belong to Qt's accessibility cache, so nothing here deletes them.
    const auto iface = [](QObject *object) { return QAccessible::queryAccessibleInterface(object); };
    QCOMPARE(iface(&form)->role(), QAccessible::Window);
    QCOMPARE(iface(&form)->text(QAccessible::Name), QStringLiteral("Тест"));
    QCOMPARE(iface(form.Label1)->role(), QAccessible::StaticText);
    QCOMPARE(iface(form.Label1)->text(QAccessible::Name), QStringLiteral("ИНТЕРФЕСЫ"));
    QCOMPARE(iface(form.Image1)->role(), QAccessible::Graphic);
    QVERIFY(iface(form.Image1)->state().invisible);
    for (RadioGroup *group : groups(form)) {
        QCOMPARE(iface(group)->role(), QAccessible::Form);
        QCOMPARE(iface(group)->text(QAccessible::Name), group->title());
        // Index 2 is announced as option 3 of 4: the spoken position counts from 1.
        QAbstractButton *option = group->buttons()[2];
        QCOMPARE(iface(option)->role(), QAccessible::RadioButton);
        QCOMPARE(iface(option)->text(QAccessible::Name), option->text());
        QCOMPARE(iface(option)->text(QAccessible::Description), QStringLiteral("Вариант 3 из 4"));
        // The toggle action is what lets a screen reader choose the option without a mouse or key
        // event.
        QVERIFY(iface(option)->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    }
}

// Rectangles are relative to the scrolled content widget and not to the window, so they hold at
// any scroll position.
void TestForm1::controlsStandAsDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("Image1") << "Image1" << QRect(0, 0, 713, 721);
    // Static texts size themselves to their text: within a pixel of the design's extents.
    QTest::newRow("Label1") << "Label1" << QRect(264, 16, 190, 34);
    QTest::newRow("Label2") << "Label2" << QRect(144, 48, 424, 29);
    QTest::newRow("Label3") << "Label3" << QRect(8, 8, 119, 13);
    QTest::newRow("Button2") << "Button2" << QRect(600, 8, 107, 41);
    // The groups stand 120 apart and are 105 high: tops at 80, 200, 320, 440 and 560, with 15
    // pixels between neighbours. The last one ends at 665, just above the bottom row at 672.
    for (int n = 1; n <= 5; ++n)
        QTest::addRow("RadioGroup%d", n) << QString("RadioGroup%1").arg(n) << QRect(152, 80 + 120 * (n - 1), 417, 105);
    QTest::newRow("Button1") << "Button1" << QRect(304, 672, 105, 41);
    QTest::newRow("memo1") << "memo1" << QRect(416, 672, 289, 41);
}

void TestForm1::controlsStandAsDesigned()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    auto form = shownForm();
    // Finds the control by its object name, which must therefore equal the name in the row. The
    // parent is checked next because pos() only means a design position when the content widget is
    // the direct parent.
    auto *control = form->widget()->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), form->widget());
    QCOMPARE(control->pos(), rect.topLeft());
    if (qobject_cast<StaticText *>(control)) {
        QVERIFY2(qAbs(control->width() - rect.width()) <= 1, qPrintable(QString::number(control->width())));
        QVERIFY2(qAbs(control->height() - rect.height()) <= 1, qPrintable(QString::number(control->height())));
    } else {
        QCOMPARE(control->size(), rect.size());
    }
    QCOMPARE(form->widget()->size(), QSize(713, 721));
}

// The numbers fit a button height of (group height - text height - 5) / 4, rounded down: with text
// 13 high, (105 - 13 - 5) / 4 gives 21, which is also the step between the tops. The width is the
// group's 417 less 10.
void TestForm1::radioButtonsStandByTheGroupRule()
{
    auto form = shownForm();
    for (RadioGroup *group : groups(*form)) {
        const QList<int> tops{15, 36, 57, 78};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(group->buttons()[i]->geometry(), QRect(8, tops[i], 407, 21));
    }
}

void TestForm1::radioButtonsFollowTheGroupsFont()
{
    auto form = shownForm();
    RadioGroup *group = form->RadioGroup1;
    // The geometry is read straight after the change, with no event loop in between, so the group
    // has to place its buttons again within setFont() and resize() themselves.
    group->setFont(designFont(FontDesign{"MS Sans Serif", 14}, 14));  // text height 16
    QCOMPARE(group->buttons()[0]->geometry(), QRect(8, 17, 407, 21)); // (105 - 21) / 4
    QCOMPARE(group->buttons()[3]->geometry(), QRect(8, 80, 407, 21));
    group->resize(417, 129);
    // With the group 129 high, (129 - 21) / 4 = 27 per button. The first top stays at 17, so the
    // fourth button stands at 17 + 3 * 27 = 98.
    QCOMPARE(group->buttons()[3]->geometry(), QRect(8, 98, 407, 27));
}

void TestForm1::fontsAreTheDesignsCharacterHeights()
{
    auto form = shownForm();
    struct Expected {
        QWidget *control;
        int pixels;
        bool bold;
    };
    const Expected rows[] = {{form->Label1, 29, true},       {form->Label2, 24, true},   {form->Label3, 11, false},
                             {form->Button2, 19, false},     {form->Button1, 19, false}, {form->RadioGroup1, 11, false},
                             {form->RadioGroup5, 11, false}, {form->memo1, 11, false}};
    for (const Expected &row : rows) {
        // QFontInfo tells which font was really found, not which was asked for. The test therefore
        // needs Liberation Sans on the machine and fails where another family is substituted.
        const QFontInfo info(row.control->font());
        QCOMPARE(info.family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(info.pixelSize(), row.pixels);
        QCOMPARE(info.bold(), row.bold);
    }
    QCOMPARE(textHeight(form->font()), 13);
}

void TestForm1::coloursComeFromThePalette()
{
    auto form = shownForm();
    const QPalette system = QApplication::palette();
    // Grabbing the content widget draws all of it, including parts scrolled out of sight, so
    // design coordinates can be used as pixel positions.
    const QImage shot = form->widget()->grab().toImage();
    const QColor btnFace = system.color(QPalette::Button);
    // Inside Label1's rectangle right of its text: the label's own white.
    QCOMPARE(shot.pixelColor(form->Label1->geometry().topLeft() + QPoint(1, 1)), QColor(Qt::white));
    // Label3's background is the window colour of text fields.
    QCOMPARE(shot.pixelColor(form->Label3->geometry().bottomRight()), system.color(QPalette::Base));
    // Inside a group, between the frame and the buttons: button face.
    QCOMPARE(shot.pixelColor(form->RadioGroup3->geometry().topLeft() + QPoint(4, 40)), btnFace);
    QCOMPARE(form->Label2->textColour(), system.color(QPalette::WindowText));
    QCOMPARE(form->memo1->palette().color(QPalette::Base), system.color(QPalette::Base));
    QCOMPARE(form->memo1->frameShadow(), QFrame::Sunken);
    QCOMPARE(form->memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(form->memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // Beyond the controls' extent the window's background shows.
    form->resize(900, 900);
    // The window itself is grabbed this time: (800, 800) lies outside the 713 by 721 content and
    // inside the 900 by 900 window.
    const QImage whole = form->grab().toImage();
    QCOMPARE(whole.pixelColor(800, 800), btnFace);
}

void TestForm1::resizingMovesNothing()
{
    auto form = shownForm();
    // Collects the geometry of every descendant, radio buttons included, each relative to its own
    // parent. Scrolling moves only the content widget, so the list must stay the same at any
    // window size.
    const auto geometries = [&] {
        QList<QRect> g;
        for (QWidget *w : form->widget()->findChildren<QWidget *>())
            g.append(w->geometry());
        return g;
    };
    const QList<QRect> before = geometries();
    for (QSize size : {QSize(1200, 1000), QSize(300, 200), QSize(723, 756)}) {
        form->resize(size);
        QCoreApplication::processEvents();
        QCOMPARE(geometries(), before);
        // The content may shift only by what the scroll bars say; any other offset, such as
        // centring it in a large window, fails here.
        QCOMPARE(form->widget()->pos(),
                 -QPoint(form->horizontalScrollBar()->value(), form->verticalScrollBar()->value()));
    }
}

// The order of steps matters: the untranslated text is checked before a window exists, then the
// menu is opened and must come up in Russian on that first opening.
void TestForm1::scrollBarMenuIsRussianAtFirstUse()
{
    // The first menu this program shows: nothing has loaded Qt's texts before it.
    QCOMPARE(QCoreApplication::translate("QScrollBar", "Scroll here"), QStringLiteral("Scroll here"));
    auto form = shownForm();
    form->resize(400, 300); // a small screen: the window scrolls
    QCoreApplication::processEvents();
    QScrollBar *bar = form->verticalScrollBar();
    QVERIFY(bar->isVisible());
    // The scroll bar's menu is read and closed once it shows, as the user would see it: inside
    // the loop of its own it runs where Qt opens it modally (Qt 6.4, 6.8), or later from the
    // event loop where Qt opens it and returns at once (Qt 6.11).
    QStringList texts;
    // Looks for an open menu every 10 ms. It has to run before the request is sent, because
    // sendEvent() does not return until the menu closes where Qt opens it modally.
    QTimer reader;
    reader.setInterval(10);
    connect(&reader, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu && menu->isVisible()) {
            for (QAction *action : menu->actions())
                if (!action->isSeparator())
                    texts << action->text().remove(QLatin1Char('&'));
            menu->close();
            // Stopping the timer is also the sign that the menu was read. If no menu ever shows,
            // the timer keeps running and the wait below fails.
            reader.stop();
        }
    });
    reader.start();
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), bar->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(bar, &request);
    QTRY_VERIFY(!reader.isActive());
    // One entry for each of the seven English names below, separators left out. The count comes
    // first because an empty list would pass the check that no English text is left.
    QCOMPARE(texts.size(), 7);
    for (const char *english : {"Scroll here", "Top", "Bottom", "Page up", "Page down", "Scroll up", "Scroll down"})
        QVERIFY2(!texts.contains(QString::fromLatin1(english)), qPrintable(texts.join(", ")));
    QVERIFY2(texts.contains(QStringLiteral("Прокрутить сюда")), qPrintable(texts.join(", ")));
}

// At 713 by 721 the window is exactly as large as its content, so a frame that took even a pixel
// from the visible area would bring out the scroll bars. At 400 by 300 both are needed, and
// scrolling down gives the content a negative y.
void TestForm1::smallWindowScrolls()
{
    auto form = shownForm();
    form->resize(713, 721);
    QCoreApplication::processEvents();
    QVERIFY(!form->horizontalScrollBar()->isVisible());
    QVERIFY(!form->verticalScrollBar()->isVisible());
    form->resize(400, 300);
    QCoreApplication::processEvents();
    QVERIFY(form->horizontalScrollBar()->isVisible());
    QVERIFY(form->verticalScrollBar()->isVisible());
    form->verticalScrollBar()->setValue(form->verticalScrollBar()->maximum());
    QVERIFY(form->widget()->y() < 0);
}

// The keys are words separated by blanks, pressed one after another in a fresh window with the
// focus on Button2. The stops follow each other as Button2, the five groups, Button1, the result
// box and back to Button2, so six Tabs end on Button1 and two Backtabs reach it from the other
// side.
void TestForm1::keyboard_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<Selection>("chosen");
    QTest::addColumn<QString>("memo");
    const Selection none{-1, -1, -1, -1, -1};
    const QString checked = line(0) + '\n';
    QTest::newRow("first focus") << ""
                                 << "Button2" << none << QString();
    // Every question is one stop: its chosen option, or its first one, focused without choosing it.
    QTest::newRow("Tab reaches question 1 without choosing") << "Tab"
                                                             << "RadioGroup1/0" << none << QString();
    QTest::newRow("Tab reaches question 3 without choosing") << "Tab Tab Tab"
                                                             << "RadioGroup3/0" << none << QString();
    QTest::newRow("Tab after question 5 to the check") << "Tab Tab Tab Tab Tab Tab"
                                                       << "Button1" << none << QString();
    QTest::newRow("Tab to the result box") << "Tab Tab Tab Tab Tab Tab Tab"
                                           << "memo1" << none << QString();
    QTest::newRow("Tab leaves the result box") << "Tab Tab Tab Tab Tab Tab Tab Tab"
                                               << "Button2" << none << QString();
    QTest::newRow("Shift+Tab backwards") << "Backtab"
                                         << "memo1" << none << QString();
    QTest::newRow("Shift+Tab back to question 5") << "Backtab Backtab Backtab"
                                                  << "RadioGroup5/0" << none << QString();
    // Two Tabs reach question 2 on its unchosen first option, and each Down moves one further and
    // chooses, which ends on index 2. Leaving and coming back must land there and not on the first
    // option.
    QTest::newRow("Tab to the chosen option of question 2")
        << "Tab Tab Down Down Backtab Tab"
        << "RadioGroup2/2" << Selection{-1, 2, -1, -1, -1} << QString();
    QTest::newRow("Space answers a question reached by Tab")
        << "Tab Tab Tab Tab Space"
        << "RadioGroup4/0" << Selection{-1, -1, -1, 0, -1} << QString();
    // Coming in from a button, an arrow only moves the focus. It chooses only once the focus is
    // inside a group, so "Down" leaves the question open and "Down Down" chooses index 1.
    QTest::newRow("arrow from a button reaches a group") << "Down"
                                                         << "RadioGroup1/0" << none << QString();
    QTest::newRow("arrow back from a button wraps") << "Up"
                                                    << "memo1" << none << QString();
    QTest::newRow("arrow in a group moves and chooses") << "Down Down"
                                                        << "RadioGroup1/1" << Selection{1, -1, -1, -1, -1} << QString();
    QTest::newRow("arrow wraps to the last option") << "Down Up"
                                                    << "RadioGroup1/3" << Selection{3, -1, -1, -1, -1} << QString();
    QTest::newRow("arrow wraps to the first option") << "Down Up Down"
                                                     << "RadioGroup1/0" << Selection{0, -1, -1, -1, -1} << QString();
    QTest::newRow("Space chooses") << "Down Space"
                                   << "RadioGroup1/0" << Selection{0, -1, -1, -1, -1} << QString();
    QTest::newRow("a chosen option joins the cycle") << "Down Space Backtab Tab"
                                                     << "RadioGroup1/0" << Selection{0, -1, -1, -1, -1} << QString();
    QTest::newRow("Tab from a group to the next stop") << "Down Space Tab"
                                                       << "RadioGroup2/0" << Selection{0, -1, -1, -1, -1} << QString();
    QTest::newRow("Shift+Tab back to the chosen option")
        << "Down Down Tab Backtab"
        << "RadioGroup1/1" << Selection{1, -1, -1, -1, -1} << QString();
    QTest::newRow("Enter presses the focused button") << "Backtab Backtab Return"
                                                      << "Button1" << none << checked;
    QTest::newRow("keypad Enter too") << "Backtab Backtab Enter"
                                      << "Button1" << none << checked;
    QTest::newRow("Space presses the focused button") << "Backtab Backtab Space"
                                                      << "Button1" << none << checked;
    // No button may act as the window's default: Enter on an option chooses nothing new and writes
    // no score.
    QTest::newRow("Enter on an option presses nothing") << "Down Space Return"
                                                        << "RadioGroup1/0" << Selection{0, -1, -1, -1, -1} << QString();
    QTest::newRow("Escape presses nothing") << "Backtab Backtab Escape"
                                            << "Button1" << none << QString();
    QTest::newRow("result box keeps Enter") << "Backtab Return"
                                            << "memo1" << none << QString("\n");
    QTest::newRow("result box keeps the arrows") << "Backtab Down Up"
                                                 << "memo1" << none << QString();
    QTest::newRow("arrow back from a button to the group before") << "Backtab Backtab Up"
                                                                  << "RadioGroup5/0" << none << QString();
    // The first Up goes from Button1 to question 5 without choosing. The second is already inside
    // the group, wraps from the first option to the last and chooses it.
    QTest::newRow("then arrows stay in that group") << "Backtab Backtab Up Up"
                                                    << "RadioGroup5/3" << Selection{-1, -1, -1, -1, 3} << QString();
}

void TestForm1::keyboard()
{
    QFETCH(QString, keys);
    QFETCH(QString, focus);
    QFETCH(Selection, chosen);
    QFETCH(QString, memo);
    auto form = shownForm();
    // A word used in a row must be listed here: value() gives key 0 for an unknown one and reports
    // nothing.
    const QHash<QString, Qt::Key> names{
        {"Tab", Qt::Key_Tab},     {"Backtab", Qt::Key_Backtab}, {"Up", Qt::Key_Up},       {"Down", Qt::Key_Down},
        {"Space", Qt::Key_Space}, {"Return", Qt::Key_Return},   {"Enter", Qt::Key_Enter}, {"Escape", Qt::Key_Escape}};
    for (const QString &key : keys.split(' ', Qt::SkipEmptyParts)) {
        // Asked again for each key, since the key before may have moved the focus.
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, names.value(key), key == "Enter" ? Qt::KeypadModifier : Qt::NoModifier);
    }
    QCOMPARE(focusName(), focus);
    QCOMPARE(selection(*form), chosen);
    QCOMPARE(form->memo1->toPlainText(), memo);
    // Checked for every row, but it matters most for Escape, which must not close the window.
    QVERIFY(form->isVisible());
}

// The layout scales by the form's text height and not by the ratio of the resolutions: 16 / 13,
// about 1.23, where 120 / 96 would be 1.25. Button2's left edge goes from 600 to 738 and its width
// from 107 to 132, rounded to whole pixels.
void TestForm1::layoutScalesAt120Dpi()
{
    auto form = shownForm(120);
    QCOMPARE(textHeight(form->font()), 16);
    QCOMPARE(form->Button2->geometry(), QRect(738, 10, 132, 50));
    QCOMPARE(form->RadioGroup1->geometry(), QRect(187, 98, 513, 129));
    // The group's rule applied to its scaled height: (129 - 16 - 5) / 4 = 27 per button, with the
    // first top at 17, so the second button stands at 44.
    QCOMPARE(form->RadioGroup1->buttons()[1]->geometry(), QRect(8, 44, 503, 27));
    QCOMPARE(form->Image1->geometry(), QRect(0, 0, 878, 887));
    QCOMPARE(QFontInfo(form->Button1->font()).pixelSize(), 23);
    QCOMPARE(QFontInfo(form->Label1->font()).pixelSize(), 36);
    QCOMPARE(form->Label3->pos(), QPoint(10, 10));
    // The window grows to hold the scaled controls, as far as the screen's work area lets it.
    const QSize available = form->screen()->availableGeometry().size();
    // boundedTo() takes the smaller value for width and height separately: on a work area of 1000
    // by 800 the window would have to be 878 by 800.
    QCOMPARE(form->frameGeometry().size(), QSize(878, 887).boundedTo(available));
}

namespace {
// The most a pixel changes between two pictures of a control, as a contrast ratio; with a
// border width, only in that band along the edges.
double largestChange(const QImage &a, const QImage &b, int border = 0)
{
    // Equal colours have a contrast ratio of 1, so 1 means that no pixel changed.
    double most = 1;
    for (int y = 0; y < qMin(a.height(), b.height()); ++y)
        for (int x = 0; x < qMin(a.width(), b.width()); ++x) {
            // With a border of 3 and a picture 289 wide, the columns 0 to 2 and 286 to 288 count,
            // and the rows at the top and bottom likewise.
            const bool inBand = x < border || y < border || x >= a.width() - border || y >= a.height() - border;
            if (border == 0 || inBand)
                most = qMax(most, contrastRatio(a.pixelColor(x, y), b.pixelColor(x, y)));
        }
    return most;
}

// setColor() without a colour group sets the active, inactive and disabled colours alike, so the
// palette stays dark whichever state a control is in.
QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x3c, 0x3c, 0x3c));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    dark.setColor(QPalette::Mid, QColor(0x28, 0x28, 0x28));
    dark.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    return dark;
}
} // namespace

// Runs once, before any form exists; the fonts, colours and texts the tests expect are those of an
// application set up this way.
void TestForm1::initTestCase()
{
    TForm1::setUpApplication(96); // as the program sets it up
}

void TestForm1::focusAndCirclesStandOut_data()
{
    // WCAG 2.2's 3 to 1 for what shows a control's state: the focus against the same control
    // unfocused, a radio circle's outline against the group's background.
    QTest::addColumn<bool>("dark");
    // The words also steer the test, which picks the control to measure by looking for parts of
    // them. A row whose words match none of those parts is measured as the result box, so reword
    // both places together.
    QTest::addColumn<QString>("what");
    for (const bool dark : {false, true}) {
        const char *theme = dark ? "dark" : "light";
        for (const char *what :
             {"«Закрыть» focused at start", "an option focused", "the result box focused", "a radio circle"})
            QTest::addRow("%s, %s", theme, what) << dark << QString::fromUtf8(what);
    }
}

void TestForm1::focusAndCirclesStandOut()
{
    QFETCH(bool, dark);
    QFETCH(QString, what);
    const QPalette before = QApplication::palette();
    if (dark)
        QApplication::setPalette(darkPalette());
    // Puts the palette back on every way out, including the early return of a failed check;
    // otherwise the later tests would run with dark colours. Declared before the form, it acts
    // after the form is gone.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    auto form = shownForm();
    QRadioButton *option = form->RadioGroup1->buttons()[1];
    double ratio = 0;
    if (what.startsWith(QStringLiteral("a radio circle"))) {
        QStyleOptionButton opt;
        opt.initFrom(option);
        // The style is asked where it draws the circle, so the measurement does not depend on
        // fixed pixel positions. Nothing is chosen in a fresh window, so the circle has no dot
        // that could add contrast of its own.
        const QRect circle = option->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, option);
        const QImage shot = option->grab(circle).toImage();
        const QColor background = form->RadioGroup1->palette().color(QPalette::Window);
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                ratio = qMax(ratio, contrastRatio(shot.pixelColor(x, y), background));
    } else {
        QWidget *control = what.contains(QStringLiteral("Закрыть"))  ? static_cast<QWidget *>(form->Button2)
                           : what.contains(QStringLiteral("option")) ? static_cast<QWidget *>(option)
                                                                     : static_cast<QWidget *>(form->memo1);
        // The focus moves before the first picture and goes to Button1 before the second. Button1
        // is none of the measured controls, so the two pictures show the same control with and
        // without the focus.
        if (control != form->Button2) // «Закрыть» has the focus from the start
            control->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), control);
        const QImage focused = control->grab().toImage();
        form->Button1->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), form->Button1);
        // The result box's caret shows too, but only where the text is: its frame is measured.
        ratio = largestChange(focused, control->grab().toImage(), control == form->memo1 ? 3 : 0);
    }
    QVERIFY2(ratio >= 3.0, qPrintable(QString::number(ratio)));
}

// Creates the one QApplication that all tests here share, before initTestCase() sets it up.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
