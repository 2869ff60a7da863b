#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Accessibility for the window's own kinds of control, next to what Qt provides for its
// widgets: a static text reads as a label with its text; the picture is decoration and is
// kept out of a screen reader's way; a question's option reads as a radio button of its
// own, without the question's caption as its label, so that the caption is heard once, on
// entering the question, and not again with every option.
// `window` is the quiz window's class, which reads as the application's window.
void installAccessibility(const QMetaObject &window);

// Has screen readers speak a line without showing anything or moving the keyboard focus:
// an accessible-only notification of the window, shown anew for every line, also when the
// line is the same as the last one.
class Announcer : public QObject
{
    Q_OBJECT
public:
    explicit Announcer(QWidget *window);

    void announce(const QString &line);
    QString line() const { return m_line; }

private:
    QString m_line;
};
