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
    // The last paragraph is empty exactly when the text is empty or ends with a break.
    const bool atLineStart = document()->lastBlock().length() <= 1;
    // Insert with the caret itself, so it ends behind the new text; after a check it is
    // usually at the end already.
    const QTextCursor caret = textCursor();
    if (!caret.atEnd() || caret.hasSelection())
        moveCursor(QTextCursor::End);
    insertPlainText(lineInsertion(line, atLineStart));
    ensureCursorVisible();
}
