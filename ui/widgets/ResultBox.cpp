#include "ResultBox.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

QString lineInsertion(const QString &line, bool endsWithLineBreakOrEmpty)
{
    return endsWithLineBreakOrEmpty ? line + QLatin1Char('\n') : QLatin1Char('\n') + line;
}

bool hasUnbrokenRun(QStringView paragraph)
{
    int run = 0;
    for (const QChar c : paragraph) {
        // A no-break space joins, as it does where Qt breaks lines.
        const bool breaks = c.isSpace() && c.decompositionTag() != QChar::NoBreak;
        run = breaks ? 0 : run + 1;
        if (run > LongestWord)
            return true;
    }
    return false;
}

namespace {
// Wraps at word boundaries, except paragraphs holding an unbroken run, which wrap anywhere.
// Qt's word-or-anywhere wrapping looks for the run's end again on every line it breaks off
// the run, which costs the square of the run's length (300 000 characters: many seconds);
// wrapping anywhere breaks such a run the same way, in linear time. The text is untouched:
// only the mode the paragraph is laid out in changes.
class ResultBoxLayout : public QPlainTextDocumentLayout
{
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    // Where Qt lays out a paragraph that has no layout yet, as it draws, scrolls or moves the caret.
    QRectF blockBoundingRect(const QTextBlock &block) const override
    {
        if (!m_switching && block.isValid() && block.layout()->lineCount() == 0 && hasUnbrokenRun(block.text())) {
            const Anywhere anywhere(const_cast<ResultBoxLayout *>(this));
            return QPlainTextDocumentLayout::blockBoundingRect(block);
        }
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    }

protected:
    // An edit inside one paragraph lays it out at once; other edits leave it for later.
    void documentChanged(int from, int charsRemoved, int charsAdded) override
    {
        if (m_switching)
            return; // only the mode changed, for the paragraph about to be laid out
        const QTextBlock first = document()->findBlock(from);
        const QTextBlock last = document()->findBlock(qMax(0, from + charsRemoved + charsAdded - 1));
        if (first == last && hasUnbrokenRun(first.text())) {
            const Anywhere anywhere(this);
            QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
            return;
        }
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    }

private:
    // The document's wrap mode switched to anywhere for as long as it lives. Switching asks
    // for no layout (documentChanged ignores it), so it costs nothing.
    class Anywhere
    {
    public:
        explicit Anywhere(ResultBoxLayout *layout) : m_layout(layout), m_mode(wrapMode())
        {
            setWrapMode(QTextOption::WrapAnywhere);
        }
        ~Anywhere() { setWrapMode(m_mode); }
        Anywhere(const Anywhere &) = delete;
        Anywhere &operator=(const Anywhere &) = delete;

    private:
        QTextOption::WrapMode wrapMode() const { return m_layout->document()->defaultTextOption().wrapMode(); }
        void setWrapMode(QTextOption::WrapMode mode)
        {
            QTextOption option = m_layout->document()->defaultTextOption();
            option.setWrapMode(mode);
            m_layout->m_switching = true;
            m_layout->document()->setDefaultTextOption(option);
            m_layout->m_switching = false;
        }

        ResultBoxLayout *m_layout;
        QTextOption::WrapMode m_mode;
    };

    bool m_switching = false;
};
} // namespace

ResultBox::ResultBox(QWidget *parent) : QPlainTextEdit(parent)
{
    auto *text = new QTextDocument(this);
    text->setDocumentLayout(new ResultBoxLayout(text));
    setDocument(text);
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
    const bool atLineStart = count < 2 || last == QChar::ParagraphSeparator || last == QChar::LineSeparator;
    // Insert with the caret itself, so it ends behind the new text; after a check it is
    // usually at the end already.
    const QTextCursor caret = textCursor();
    if (!caret.atEnd() || caret.hasSelection())
        moveCursor(QTextCursor::End);
    insertPlainText(lineInsertion(line, atLineStart));
    ensureCursorVisible();
}

bool ResultBox::event(QEvent *event)
{
    const bool handled = QPlainTextEdit::event(event);
    if (event->type() == QEvent::Paint && hasFocus()) {
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Text), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    return handled;
}

void ResultBox::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    update(); // the frame around the text, not only the text
}

void ResultBox::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    update();
}

void ResultBox::keyPressEvent(QKeyEvent *event)
{
    // The context-menu key of GNOME, GTK and Windows alike, which Qt 6.4 leaves to the widget.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        const QPoint caret = viewport()->mapTo(this, cursorRect().center());
        const QPoint at = rect().contains(caret) ? caret : rect().center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, mapToGlobal(at));
        QCoreApplication::sendEvent(this, &request);
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

QMimeData *ResultBox::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    data->setText(textCursor().selection().toPlainText());
    return data;
}
