#pragma once

#include <QPlainTextEdit>

// What add-a-line inserts at the end of the text: after an empty text or a final line break
// the line and a break, so the text again ends with one; after text the user left without a
// final break, a break and then the line.
QString lineInsertion(const QString &line, bool endsWithLineBreakOrEmpty);

// Longer than any word of a language in everyday use: a run of characters without a space
// this long is pasted data, not text to wrap at word boundaries.
constexpr int LongestWord = 100;

// Whether a paragraph holds a run of more than LongestWord characters without a breaking space.
bool hasUnbrokenRun(QStringView paragraph);

// The editable result box. One line break is one paragraph break of the document.
class ResultBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit ResultBox(QWidget *parent = nullptr);

    // Appends a line at the end and leaves the caret behind it. Looks only at the last
    // paragraph, so it costs the same however long the text is.
    void addLine(const QString &line);

protected:
    // A focus frame in the text colour over the sunken border while the box has the focus:
    // the caret alone is too little to see where the keyboard is.
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // Shift+F10 opens the box's menu, as the Menu key does.
    void keyPressEvent(QKeyEvent *event) override;
    // A copy or a drag is the selection's plain text alone, as a plain text box has it. Qt's
    // own adds HTML and Markdown, made when another program first reads the clipboard: from
    // Qt 6.8 on, Markdown costs the square of a paragraph's length (270 000 characters of
    // words: 15 seconds of a fast processor, the window frozen).
    QMimeData *createMimeDataFromSelection() const override;
};
