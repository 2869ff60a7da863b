// Long runs and large input in the result box, through the real handler and real widgets.
#include "Unit1.h"
#include "widgets/RadioGroup.h"
#include "widgets/ResultBox.h"

#include <QClipboard>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QtTest>

namespace {
// The line a check adds when three of the five answers are right, as the clicks on groups 1, 2 and
// 4 below make them.
const QString Line3 = QStringLiteral("Ответил верно на 3 из 5-и вопросов");
}

class TestLongRun : public QObject
{
    Q_OBJECT
private slots:
    void manyChecks();
    void megabytePaste_data();
    void megabytePaste();
};

void TestLongRun::manyChecks()
{
    TForm1 form(96);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.RadioGroup1->buttons()[0], Qt::LeftButton);
    QTest::mouseClick(form.RadioGroup2->buttons()[0], Qt::LeftButton);
    QTest::mouseClick(form.RadioGroup4->buttons()[3], Qt::LeftButton);
    const QString earlier = QStringLiteral("заметки ученика\nбез перевода строки");
    form.memo1->setPlainText(earlier);
    // A hundred thousand checks; a build whose tests run under an emulator may ask for fewer
    // (debian/rules does for a cross build).
    int checks = 100000;
    if (qEnvironmentVariableIsSet("QUIZ_LONGRUN_CHECKS")) {
        bool ok = false;
        checks = qEnvironmentVariableIntValue("QUIZ_LONGRUN_CHECKS", &ok);
        QVERIFY2(ok && checks > 0, "QUIZ_LONGRUN_CHECKS is not a positive number");
    }
    for (int i = 0; i < checks; ++i)
        form.Button1Click();

    QTextDocument *doc = form.memo1->document();
    QCOMPARE(doc->blockCount(), 2 + checks); // two lines typed, then one a check, no final break
    QTextBlock block = doc->begin();
    QCOMPARE(block.text(), QStringLiteral("заметки ученика"));
    block = block.next();
    QCOMPARE(block.text(), QStringLiteral("без перевода строки"));
    int wrong = 0;
    for (block = block.next(); block.isValid(); block = block.next())
        wrong += block.text() != Line3;
    QCOMPARE(wrong, 0);
    QCOMPARE(form.memo1->textCursor().position(), doc->characterCount() - 1);
}

void TestLongRun::megabytePaste_data()
{
    QTest::addColumn<bool>("finalBreak");
    QTest::newRow("ending with a line break") << true;
    QTest::newRow("without a final line break") << false;
}

void TestLongRun::megabytePaste()
{
    QFETCH(bool, finalBreak);
    TForm1 form(96);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A megabyte of mixed scripts, long and short lines, as a user might paste it.
    QString pasted;
    const QStringList pieces{QStringLiteral("Шина PCI — 33 МГц"), QStringLiteral("ελληνικά"), QStringLiteral("中文"),
                             QStringLiteral("a very long line without any break ").repeated(200), QString()};
    // Stops after 749 pieces, at 1054799 UTF-16 units, with the long line last. That is why
    // chop(1) leaves no break at the end; after the empty piece one would remain.
    for (int i = 0; pasted.size() < (1 << 20); ++i)
        pasted += pieces[i % pieces.size()] + QLatin1Char('\n');
    if (!finalBreak)
        pasted.chop(1);
    QGuiApplication::clipboard()->setText(pasted);
    form.memo1->setFocus();
    QTest::keyClick(form.memo1, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form.memo1->toPlainText(), pasted);

    QTest::mouseClick(form.Button1, Qt::LeftButton);
    const QString zero = QStringLiteral("Ответил верно на 0 из 5-и вопросов");
    const QString text = form.memo1->toPlainText();
    QVERIFY(text.startsWith(pasted));
    QCOMPARE(text.mid(pasted.size()), finalBreak ? zero + '\n' : '\n' + zero);
}

QTEST_MAIN(TestLongRun)
#include "tst_longrun.moc"
