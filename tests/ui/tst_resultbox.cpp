// Long single lines in the result box: kept byte for byte, wrapped, ordinary text still at
// word boundaries. How long they take is measured in bench/bench_paste.cpp.
#include "ResultBox.h"
#include "Translation.h"
#include "Unit1.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

class TestResultBox : public QObject
{
    Q_OBJECT
private slots:
    void longLinesAreKeptAndWrapped_data();
    void longLinesAreKeptAndWrapped();
    void contextMenuIsRussian();
};

void TestResultBox::longLinesAreKeptAndWrapped_data()
{
    QTest::addColumn<QString>("pasted");
    const QString run(300000, QLatin1Char('x'));
    const QString words = QStringLiteral("шина PCI ").repeated(30000);
    QTest::newRow("one unbroken run") << run;
    QTest::newRow("words") << words;
    QTest::newRow("a run among words") << words.left(5000) + run + words.left(5000);
    QTest::newRow("words, then a run on the next line") << words.left(5000) + "\n" + run;
    QTest::newRow("an unbroken Cyrillic run") << QString(200000, QChar(0x0448));
}

void TestResultBox::longLinesAreKeptAndWrapped()
{
    QFETCH(QString, pasted);
    TForm1 form(96);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QGuiApplication::clipboard()->setText(pasted);
    form.memo1->setFocus();
    QTest::keyClick(form.memo1, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form.memo1->toPlainText(), pasted);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    const QString expected = pasted + "\n" + QStringLiteral("Ответил верно на 0 из 5-и вопросов");
    QCOMPARE(form.memo1->toPlainText(), expected);
    form.memo1->selectAll();
    form.memo1->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);

    // The box is the default word-or-anywhere box again after laying out any run.
    QTextDocument *document = form.memo1->document();
    QCOMPARE(document->defaultTextOption().wrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    const qreal width = form.memo1->viewport()->width();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        document->documentLayout()->blockBoundingRect(block); // lays it out
        const QTextLayout *layout = block.layout();
        const QString text = block.text();
        QVERIFY(layout->lineCount() >= 1);
        if (text.size() > 1000)
            QVERIFY2(layout->lineCount() > text.size() / 200, "a long line is wrapped");
        const bool ordinary = !hasUnbrokenRun(text);
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            QVERIFY(line.naturalTextWidth() <= width);
            if (ordinary && i > 0)
                QVERIFY2(text.at(line.textStart() - 1).isSpace(), "ordinary text wraps at word boundaries");
        }
    }
}

void TestResultBox::contextMenuIsRussian()
{
    installQtRussian();
    ResultBox box;
    box.setPlainText(QStringLiteral("строка"));
    box.selectAll();
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList texts;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    QCOMPARE(texts.size(), 7);
    for (const char *english : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"})
        QVERIFY2(!texts.contains(QString::fromLatin1(english)), qPrintable(texts.join(", ")));
    QVERIFY2(texts.contains(QStringLiteral("Копировать")), qPrintable(texts.join(", ")));
}

QTEST_MAIN(TestResultBox)
#include "tst_resultbox.moc"
