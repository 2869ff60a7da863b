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

void PictureControl::resizeEvent(QResizeEvent *)
{
    // Grown past what was decoded (the design's control never is): decode again on the next
    // paint rather than show the window's background where picture belongs.
    const QSize shown = m_header.size.boundedTo(size());
    if (m_decoded && !m_bitmap.isNull() && !m_bitmap.rect().contains(QRect(QPoint(), shown))) {
        m_bitmap = QImage();
        m_decoded = false;
    }
}

void PictureControl::paintEvent(QPaintEvent *event)
{
    if (!m_decoded && m_header.isValid()) {
        m_decoded = true;
        ++m_decodes;
        // The control clips the picture to its own size, so nothing beyond that is decoded.
        m_bitmap = decodeJpeg(m_data, depth(), size());
    }
    QPainter painter(this);
    const QRect pictureRect = m_bitmap.rect() & rect();
    const QRect exposed = event->rect() & pictureRect;
    if (!exposed.isEmpty())
        painter.drawImage(exposed, m_bitmap, exposed);
    for (const QRect &r : QRegion(event->rect()) - pictureRect)
        painter.fillRect(r, palette().color(QPalette::Window));
}
