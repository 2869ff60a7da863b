#include "ResultBox.h"

#include <QTextBlock>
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
    QTextDocument *doc = document();
    // The last paragraph is empty exactly when the text is empty or ends with a break.
    const bool atLineStart = doc->lastBlock().length() <= 1;
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(lineInsertion(line, atLineStart));
    setTextCursor(cursor);
}
