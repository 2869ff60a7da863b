// Long single lines in the result box: kept byte for byte, wrapped, ordinary text still at
// word boundaries. How long they take is measured in bench/bench_paste.cpp.
#include "Unit1.h"
#include "desktop/Translation.h"
#include "widgets/ResultBox.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

class TestResultBox : public QObject
{
    Q_OBJECT
private slots:
    void longLinesAreKeptAndWrapped_data();
    void longLinesAreKeptAndWrapped();
    void wrapModeFollowsTheParagraph_data();
    void wrapModeFollowsTheParagraph();
    void withoutTheTranslationQtsTextsStayEnglish();
    void contextMenuIsRussian();
};

namespace {
// The texts of a menu's entries, without accelerators and shortcuts.
QStringList entries(const QMenu &menu)
{
    QStringList texts;
    for (QAction *action : menu.actions())
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    return texts;
}
} // namespace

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
    // Plain text alone: Qt's HTML and Markdown of so long a paragraph take Qt 6.8 many seconds.
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{QStringLiteral("text/plain")});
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

void TestResultBox::wrapModeFollowsTheParagraph_data()
{
    // A paragraph, then an edit in it (characters removed at a position, text inserted
    // there), and the wrap mode it is laid out in afterwards: anywhere while it holds an
    // unbroken run longer than a word, at word boundaries otherwise.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QTextOption::WrapMode>("mode");
    using M = QTextOption::WrapMode;
    const QString run(300, QLatin1Char('x'));
    const QString words = QStringLiteral("шина PCI ").repeated(50);
    QTest::newRow("ordinary text: word boundaries") << words << 0 << 0 << QString() << M::WrapAtWordBoundaryOrAnywhere;
    QTest::newRow("a long run: anywhere") << run << 0 << 0 << QString() << M::WrapAnywhere;
    QTest::newRow("a run among words: anywhere") << words + run + words << 0 << 0 << QString() << M::WrapAnywhere;
    QTest::newRow("a run of a long word's length: word boundaries")
        << words + QString(LongestWord, QLatin1Char('x')) << 0 << 0 << QString() << M::WrapAtWordBoundaryOrAnywhere;
    QTest::newRow("a run broken up by a later edit: word boundaries again")
        << QString(150, QLatin1Char('x')) << 75 << 0 << QStringLiteral(" ") << M::WrapAtWordBoundaryOrAnywhere;
    QTest::newRow("words joined into a run by a later edit: anywhere")
        << QString(80, QLatin1Char('x')) + QLatin1Char(' ') + QString(80, QLatin1Char('x')) << 80 << 1 << QString()
        << M::WrapAnywhere;
}

void TestResultBox::wrapModeFollowsTheParagraph()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(int, removed);
    QFETCH(QString, inserted);
    QFETCH(QTextOption::WrapMode, mode);
    ResultBox box;
    box.resize(289, 41);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTextDocument *document = box.document();
    const auto layOut = [document] {
        const QTextBlock block = document->firstBlock();
        document->documentLayout()->blockBoundingRect(block);
        return block;
    };
    box.setPlainText(text);
    layOut();
    QTextCursor edit(document);
    edit.setPosition(position);
    edit.setPosition(position + removed, QTextCursor::KeepAnchor);
    edit.insertText(inserted);
    const QTextBlock block = layOut();
    QVERIFY(block.layout()->lineCount() > 0);
    QCOMPARE(block.layout()->textOption().wrapMode(), mode);
    // Whatever the paragraph, the box's own default stays word-or-anywhere.
    QCOMPARE(document->defaultTextOption().wrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void TestResultBox::withoutTheTranslationQtsTextsStayEnglish()
{
    QVERIFY(!installQtRussian(QDir::temp().filePath(QStringLiteral("no-such-folder"))));
    QCOMPARE(QCoreApplication::translate("QWidgetTextControl", "&Copy"), QStringLiteral("&Copy"));
}

void TestResultBox::contextMenuIsRussian()
{
    TForm1::setUpApplication(96); // as the program sets it up
    QVERIFY2(QCoreApplication::translate("QWidgetTextControl", "&Copy") == QStringLiteral("&Copy"),
             "Qt's texts were Russian before any menu was asked for");
    // The window's result box, whose menu the window has Russian.
    TForm1 form(96);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ResultBox &box = *form.memo1;
    box.setPlainText(QStringLiteral("строка"));
    box.setFocus();
    box.selectAll();
    // Shift+F10 asks the box for its menu (Qt turns the Menu key into the same request); from
    // then on Qt's texts are Russian. The menu may run a loop of its own: read and closed there.
    QStringList texts;
    QTimer reader;
    reader.setInterval(10);
    connect(&reader, &QTimer::timeout, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            texts = entries(*menu);
            menu->close();
            reader.stop();
        }
    });
    reader.start();
    QTest::keyClick(&box, Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(!reader.isActive());
    QCOMPARE(texts.size(), 7);
    for (const char *english : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"})
        QVERIFY2(!texts.contains(QString::fromLatin1(english)), qPrintable(texts.join(", ")));
    QVERIFY2(texts.contains(QStringLiteral("Копировать")), qPrintable(texts.join(", ")));
}

QTEST_MAIN(TestResultBox)
#include "tst_resultbox.moc"
