#include "RadioGroup.h"

#include "rules/DesignLook.h"
#include "rules/RadioPlacement.h"

#include <QEvent>
#include <QPainter>
#include <QRadioButton>

namespace {
// An option answers a click anywhere in its rectangle, not only on its circle and text.
class OptionButton : public QRadioButton
{
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};
} // namespace

RadioGroup::RadioGroup(const QString &caption, const QStringList &items, QWidget *parent) : QGroupBox(caption, parent)
{
    for (const QString &item : items) {
        auto *button = new OptionButton(item, this);
        button->setAutoExclusive(true);
        m_buttons.append(button);
    }
    placeButtons();
}

int RadioGroup::itemIndex() const
{
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->isChecked())
            return i;
    return -1;
}

QRadioButton *RadioGroup::focusTarget() const
{
    const int chosen = itemIndex();
    return m_buttons.isEmpty() ? nullptr : m_buttons[chosen < 0 ? 0 : chosen];
}

void RadioGroup::placeButtons()
{
    const QList<QRect> rects = radioButtonRects(size(), textHeight(font()), int(m_buttons.size()));
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setGeometry(rects[i]);
}

void RadioGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    placeButtons();
}

void RadioGroup::changeEvent(QEvent *event)
{
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        placeButtons();
}

void RadioGroup::paintEvent(QPaintEvent *)
{
    // An etched frame whose top edge runs through the middle of the caption line, and the
    // caption on the group's own background over it, 8 pixels from the left.
    QPainter painter(this);
    const int h = textHeight(font());
    QRect frame(0, h / 2 - 1, width(), height() - (h / 2 - 1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, -1, -1));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame.adjusted(0, 0, -2, -2));
    if (!title().isEmpty()) {
        const QRect caption(8, 0, fontMetrics().horizontalAdvance(title()), h);
        painter.fillRect(caption, palette().color(QPalette::Window));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title());
    }
}
