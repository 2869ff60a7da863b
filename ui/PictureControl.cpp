#include "PictureControl.h"

#include <QPainter>
#include <QPaintEvent>

PictureControl::PictureControl(QWidget *parent) : QWidget(parent)
{
    // The control paints every pixel itself, so the window's background is not painted under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureControl::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect pictureRect = m_bitmap.isNull() ? QRect() : m_bitmap.rect() & rect();
    if (!pictureRect.isEmpty())
        painter.drawImage(event->rect() & pictureRect, m_bitmap, event->rect() & pictureRect);
    const QRegion uncovered = QRegion(event->rect()) - pictureRect;
    for (const QRect &r : uncovered)
        painter.fillRect(r, palette().color(QPalette::Window));
}
