#include "PictureControl.h"

#include <QPaintEvent>
#include <QPainter>

PictureControl::PictureControl(QWidget *parent) : QWidget(parent)
{
    // The control paints every pixel itself, so the window's background is not painted under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureControl::setJpeg(const QByteArray &data)
{
    m_data = data;
    m_header = readJpegHeader(data);
    m_bitmap = QImage();
    m_decoded = false;
    update();
}

void PictureControl::paintEvent(QPaintEvent *event)
{
    if (!m_decoded && m_header.isValid()) {
        m_decoded = true;
        ++m_decodes;
        m_bitmap = decodeJpeg(m_data, depth());
    }
    QPainter painter(this);
    const QRect pictureRect = m_bitmap.rect() & rect();
    const QRect exposed = event->rect() & pictureRect;
    if (!exposed.isEmpty())
        painter.drawImage(exposed, m_bitmap, exposed);
    for (const QRect &r : QRegion(event->rect()) - pictureRect)
        painter.fillRect(r, palette().color(QPalette::Window));
}
