#include "Accessibility.h"

#include "PictureControl.h"
#include "StaticText.h"

#include <QAccessibleWidget>

namespace {

class StaticTextAccessible : public QAccessibleWidget
{
public:
    explicit StaticTextAccessible(StaticText *text) : QAccessibleWidget(text, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<StaticText *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

// Decoration: an image with no name, marked invisible so screen readers pass it by.
class DecorationAccessible : public QAccessibleWidget
{
public:
    explicit DecorationAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Graphic) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        s.focusable = false;
        return s;
    }
    QString text(QAccessible::Text) const override { return QString(); }
};

// The quiz window is a scroll area to Qt; to a screen reader it is the application's window.
class WindowAccessible : public QAccessibleWidget
{
public:
    explicit WindowAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Window) {}
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("StaticText"))
        return new StaticTextAccessible(static_cast<StaticText *>(object));
    if (className == QLatin1String("TForm1"))
        return new WindowAccessible(static_cast<QWidget *>(object));
    if (className == QLatin1String("PictureControl"))
        return new DecorationAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(factory);
        installed = true;
    }
}
