// What a Windows screen reader gets through UI Automation that Qt alone would not give it, on
// the program's side: each question a group named by its caption, holding its four options;
// each new result line raised as a notification of the window (its way to UI Automation taken
// over here: Wine answers no notification), while the focus stays on «Проверить».
#include "Unit1.h"
#include "desktop/windows/UiAutomationSpeech.h"
#include "widgets/RadioGroup.h"

#include <QAccessible>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QtTest>

class TestUiAutomation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TForm1::setUpApplication(96); }
    void eachQuestionIsAGroupOfItsOptions();
    void eachLineIsANotificationOfTheWindow();
};

void TestUiAutomation::eachQuestionIsAGroupOfItsOptions()
{
    TForm1 form(96);
    for (RadioGroup *group : {form.RadioGroup1, form.RadioGroup2, form.RadioGroup3, form.RadioGroup4, form.RadioGroup5}) {
        QAccessibleInterface *question = QAccessible::queryAccessibleInterface(group);
        QCOMPARE(question->role(), QAccessible::Grouping); // UI Automation's Group, not Custom
        QCOMPARE(question->text(QAccessible::Name), group->title());
        QCOMPARE(question->childCount(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(question->child(i)->role(), QAccessible::RadioButton);
            QCOMPARE(question->child(i)->text(QAccessible::Name), group->buttons()[i]->text());
        }
    }
}

void TestUiAutomation::eachLineIsANotificationOfTheWindow()
{
    QList<std::pair<quintptr, QString>> raised;
    setNotificationSinkForTesting([&raised](quintptr window, const QString &line) { raised.append({window, line}); });
    const auto restore = qScopeGuard([] { setNotificationSinkForTesting({}); });
    TForm1 form(96);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Button1->setFocus();
    const QString line = QStringLiteral("Ответил верно на 0 из 5-и вопросов");
    for (int check = 1; check <= 2; ++check) {
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        // The same line again is told again.
        QCOMPARE(raised.size(), check);
        QCOMPARE(raised.last().second, line);
        QCOMPARE(raised.last().first, form.internalWinId());
        QVERIFY(raised.last().first != 0);
        QCOMPARE(QApplication::focusWidget(), form.Button1);
    }
}

QTEST_MAIN(TestUiAutomation)
#include "tst_uiautomation.moc"
