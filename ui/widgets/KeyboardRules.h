#pragma once

#include <QList>
#include <QObject>

class QWidget;

// The window's keyboard rules, over its focusable controls in tab order (push buttons,
// question groups, the result box):
// - Tab and Shift+Tab cycle through the tab stops, every control being one: a question
//   group through its chosen button, or while nothing is chosen through its first button,
//   focused without choosing it, so that every question can be reached and answered;
// - arrows in a group move to the next or previous button of that group, wrapping, and
//   choose it, as radio buttons do on this desktop;
// - arrows on a push button move to the next or previous control, tab stop or not;
// - Enter presses the focused push button and nothing else.
class KeyboardRules : public QObject
{
    Q_OBJECT
public:
    KeyboardRules(const QList<QWidget *> &controlsInTabOrder, QObject *parent);

    // The widget Tab (forward) or Shift+Tab should focus, starting from `focus`.
    QWidget *nextTabStop(QWidget *focus, bool forward) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int controlIndexOf(QWidget *widget) const;
    QWidget *focusTargetOf(int index) const;
    bool moveInGroup(QWidget *button, bool forward);
    bool moveToControl(QWidget *from, bool forward);

    QList<QWidget *> m_controls;
};
