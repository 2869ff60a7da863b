/*
 * Draws one line of text in a widget whose size follows its font: construction and font changes
 * resize it, new colours only repaint it.
 */
#include "StaticText.h"

#include "rules/DesignLook.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

StaticText::StaticText(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    // Qt then skips erasing the background, so paintEvent must fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    sizeToText();
}

void StaticText::setColours(const QColor &text, const QColor &background)
{
    m_textColour = text;
    m_background = background;
    update();
}

void StaticText::sizeToText() { resize(QFontMetrics(font()).horizontalAdvance(m_text), textHeight(font())); }

void StaticText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        sizeToText();
    QWidget::changeEvent(event);
}

void StaticText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    painter.setPen(m_textColour);
    // drawText takes the baseline as y, hence the ascent rather than 0.
    painter.drawText(0, textAscent(font()), m_text);
}
