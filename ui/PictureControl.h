#pragma once

#include <QImage>
#include <QWidget>

// The backdrop: draws its picture at natural size from its top-left corner, clipped to the
// control, and paints the window's background where there is no picture.
class PictureControl : public QWidget
{
    Q_OBJECT
public:
    explicit PictureControl(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_bitmap;
};
