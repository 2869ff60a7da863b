#include "ResultBox.h"

#include <QTextCursor>
#include <QTextDocument>

QString lineInsertion(const QString &line, bool endsWithLineBreakOrEmpty)
{
    return endsWithLineBreakOrEmpty ? line + QLatin1Char('\n') : QLatin1Char('\n') + line;
}

ResultBox::ResultBox(QWidget *parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
}

void ResultBox::addLine(const QString &line)
{
    // Only the last character counts: a paragraph break, or the soft line break Shift+Enter
    // types, ends a line as much as the empty text does.
    const int count = document()->characterCount(); // the closing paragraph break included
    const QChar last = count >= 2 ? document()->characterAt(count - 2) : QChar();
    const bool atLineStart =
        count < 2 || last == QChar::ParagraphSeparator || last == QChar::LineSeparator;
    // Insert with the caret itself, so it ends behind the new text; after a check it is
    // usually at the end already.
    const QTextCursor caret = textCursor();
    if (!caret.atEnd() || caret.hasSelection())
        moveCursor(QTextCursor::End);
    insertPlainText(lineInsertion(line, atLineStart));
    ensureCursorVisible();
}
