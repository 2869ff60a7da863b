#pragma once

#include "picture/JpegDecoder.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>

// The backdrop: holds the picture's JPEG data, decodes on the first paint the part of it the
// control's size shows and keeps that bitmap for every later paint, and draws it at natural
// size from its top-left corner, clipped to the control. Where there is no picture it paints
// the window's background.
class PictureControl : public QWidget
{
    Q_OBJECT
public:
    explicit PictureControl(QWidget *parent = nullptr);

    // Takes the data and reads only its header.
    void setJpeg(const QByteArray &data);
    JpegHeader header() const { return m_header; }
    const QImage &bitmap() const { return m_bitmap; }
    int decodeCount() const { return m_decodes; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QByteArray m_data;
    JpegHeader m_header;
    QImage m_bitmap;
    bool m_decoded = false;
    int m_decodes = 0;
};
