#pragma once

#include <QGroupBox>
#include <QList>

class QRadioButton;

// A question: its caption in the frame and one column of radio buttons, one chosen at most.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    RadioGroup(const QString &caption, const QStringList &items, QWidget *parent = nullptr);

    // 0-based index of the chosen button, -1 while none is chosen.
    int itemIndex() const;
    const QList<QRadioButton *> &buttons() const { return m_buttons; }
    // The button that takes the focus when the group is given it: the chosen one, else the first.
    QRadioButton *focusTarget() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeButtons();

    QList<QRadioButton *> m_buttons;
};
