#pragma once

#include <QColor>
#include <QWidget>

// An opaque one-line text that sizes itself to its text: it fills its rectangle with its
// background colour and draws the text from its top-left corner, which stays in place.
class StaticText : public QWidget
{
    Q_OBJECT
public:
    explicit StaticText(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setColours(const QColor &text, const QColor &background);
    QColor textColour() const { return m_textColour; }
    QColor backgroundColour() const { return m_background; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void sizeToText();

    QString m_text;
    QColor m_textColour;
    QColor m_background;
};
