/*
 * Moves the keyboard focus through one ordered list of controls, in which a radio group counts as
 * a single entry. An event filter on the buttons handles arrows and Enter, mapping the focused
 * widget back to its entry and from there to a neighbour. Tab is not handled in the filter:
 * nextTabStop only answers which widget comes next and leaves the focus alone.
 */
#include "KeyboardRules.h"

#include "rules/TabOrder.h"
#include "widgets/RadioGroup.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

KeyboardRules::KeyboardRules(const QList<QWidget *> &controlsInTabOrder, QObject *parent)
    : QObject(parent), m_controls(controlsInTabOrder)
{
    for (QWidget *control : m_controls) {
        // The filter goes on the group's buttons, as they hold the focus, not the group. Controls
        // of other kinds get no filter and keep their own arrow and Enter handling.
        if (auto *group = qobject_cast<RadioGroup *>(control)) {
            for (QRadioButton *button : group->buttons())
                button->installEventFilter(this);
        } else if (qobject_cast<QPushButton *>(control)) {
            control->installEventFilter(this);
        }
    }
}

// Climbs the parents, because a focused radio button is not in the list itself but its group is.
// Gives -1 for a null widget or one outside the controls.
int KeyboardRules::controlIndexOf(QWidget *widget) const
{
    for (; widget; widget = widget->parentWidget()) {
        const qsizetype i = m_controls.indexOf(widget);
        if (i >= 0)
            return int(i);
    }
    return -1;
}

QWidget *KeyboardRules::focusTargetOf(int index) const
{
    QWidget *control = m_controls.value(index);
    if (auto *group = qobject_cast<RadioGroup *>(control))
        return group->focusTarget();
    return control;
}

QWidget *KeyboardRules::nextTabStop(QWidget *focus, bool forward) const
{
    // Every enabled control is a stop, a question too while nothing is chosen in it: Tab
    // then focuses its first option.
    QList<bool> stops;
    for (QWidget *control : m_controls)
        stops.append(control->isEnabled());
    // With the focus outside the controls the index is -1, so Tab starts at the first enabled
    // control and Shift+Tab at the last.
    const int i = nextStop(stops, controlIndexOf(focus), forward);
    return i < 0 ? nullptr : focusTargetOf(i);
}

bool KeyboardRules::moveInGroup(QWidget *button, bool forward)
{
    auto *group = qobject_cast<RadioGroup *>(m_controls.value(controlIndexOf(button)));
    if (!group)
        return false;
    const auto &buttons = group->buttons();
    const int n = int(buttons.size());
    const int i = int(buttons.indexOf(static_cast<QRadioButton *>(button)));
    QRadioButton *target = buttons[forward ? (i + 1) % n : (i - 1 + n) % n];
    target->setFocus(Qt::OtherFocusReason);
    // click() rather than setChecked(), so that the choice also sends the clicked signal, as one
    // made with the mouse does.
    target->click();
    return true;
}

bool KeyboardRules::moveToControl(QWidget *from, bool forward)
{
    const int n = int(m_controls.size());
    const int i = controlIndexOf(from);
    // Wraps at both ends: with 8 controls, forward from 7 gives 0 and backward from 0 gives 7. An
    // empty group has no button to focus, so the focus then stays put.
    if (QWidget *target = focusTargetOf(forward ? (i + 1) % n : (i - 1 + n) % n))
        target->setFocus(Qt::OtherFocusReason);
    return true;
}

bool KeyboardRules::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Keypad arrows and Enter carry KeypadModifier and must still work; with Shift, Ctrl or Alt
    // held the key goes on to the widget.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    const bool isRadio = qobject_cast<QRadioButton *>(widget) != nullptr;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        return isRadio ? moveInGroup(widget, false) : moveToControl(widget, false);
    case Qt::Key_Down:
    case Qt::Key_Right:
        return isRadio ? moveInGroup(widget, true) : moveToControl(widget, true);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto *button = qobject_cast<QPushButton *>(widget)) {
            button->click();
            return true;
        }
        // Enter on a radio button is not consumed here, so it gets the button's normal handling.
        return false;
    default:
        return false;
    }
}
