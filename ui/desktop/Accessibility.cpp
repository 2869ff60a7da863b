#include "Accessibility.h"

#include "desktop/ScreenReaderArrival.h"
#include "desktop/ScreenReaderPlatform.h"
#include "widgets/PictureControl.h"
#include "widgets/RadioGroup.h"
#include "widgets/StaticText.h"

#include <QAbstractButton>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QRadioButton>

namespace {

// Qt 6.8 brought announcements of its own (AT-SPI object:announcement, which Orca speaks from
// version 45 on); before it, an accessible-only notification object stands in.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
constexpr bool QtAnnounces = true;
void announceThroughQt(QObject *source, const QString &line)
{
    QAccessibleAnnouncementEvent event(source, line);
    QAccessible::updateAccessibility(&event);
}
#else
constexpr bool QtAnnounces = false;
void announceThroughQt(QObject *, const QString &) {}
#endif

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

// An option of a question. Qt labels every widget in a group box by the box, and a screen
// reader then speaks the caption before each option it moves to; the caption is already
// spoken as the group is entered, as for the radio groups of other desktop toolkits.
class OptionAccessible : public QAccessibleWidget
{
public:
    explicit OptionAccessible(QRadioButton *button) : QAccessibleWidget(button, QAccessible::RadioButton) {}

    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        s.pressed = button()->isDown();
        return s;
    }
    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto all = QAccessibleWidget::relations(match);
        QAccessibleInterface *group = QAccessible::queryAccessibleInterface(widget()->parentWidget());
        all.removeIf(
            [group](const auto &relation) { return relation.first == group && relation.second == QAccessible::Label; });
        return all;
    }
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled())
            names.prepend(toggleAction());
        return names;
    }
    void doAction(const QString &action) override
    {
        if (action == toggleAction() || action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

// A question: its caption as its name, in the role the platform's screen readers announce once,
// as the question is entered (desktop/ScreenReaderPlatform.h).
class QuestionAccessible : public QAccessibleWidget
{
public:
    explicit QuestionAccessible(RadioGroup *group) : QAccessibleWidget(group, questionRole()) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<RadioGroup *>(widget())->title();
        return QAccessibleWidget::text(t);
    }
};

// The quiz window is a scroll area to Qt; to a screen reader it is the application's window.
// Its announcers are children of it, after its widgets.
class WindowAccessible : public QAccessibleWidget
{
public:
    explicit WindowAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Window) {}

    QList<Announcer *> announcers() const
    {
        if (QtAnnounces)
            return {};
        return widget()->findChildren<Announcer *>(Qt::FindDirectChildrenOnly);
    }
    int childCount() const override { return QAccessibleWidget::childCount() + int(announcers().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        return QAccessible::queryAccessibleInterface(announcers().value(index - widgets));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (auto *announcer = qobject_cast<Announcer *>(child->object())) {
            const qsizetype i = announcers().indexOf(announcer);
            return i < 0 ? -1 : QAccessibleWidget::childCount() + int(i);
        }
        return QAccessibleWidget::indexOfChild(child);
    }
};

// The accessible-only notification: no place on screen, its line as its name.
class AnnouncementAccessible : public QAccessibleObject
{
public:
    explicit AnnouncementAccessible(Announcer *announcer) : QAccessibleObject(announcer) {}

    Announcer *announcer() const { return static_cast<Announcer *>(object()); }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(announcer()->parent());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? announcer()->line() : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = announcer()->line().isEmpty();
        return s;
    }
};

// Qt asks with the name of each class of the object, its own first, then its bases'. The names
// are the classes' own (their meta-objects'), so renaming a class keeps what a screen reader
// hears, and a class gone is a compile error.
bool named(const QString &className, const QMetaObject &meta)
{
    return className == QLatin1StringView(meta.className());
}

template <typename T>
bool named(const QString &className)
{
    return named(className, T::staticMetaObject);
}

const QMetaObject *windowClass = nullptr;

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (named<StaticText>(className))
        return new StaticTextAccessible(static_cast<StaticText *>(object));
    if (windowClass && named(className, *windowClass))
        return new WindowAccessible(static_cast<QWidget *>(object));
    if (named<RadioGroup>(className))
        return new QuestionAccessible(static_cast<RadioGroup *>(object));
    if (named<PictureControl>(className))
        return new DecorationAccessible(static_cast<QWidget *>(object));
    if (named<Announcer>(className))
        return new AnnouncementAccessible(static_cast<Announcer *>(object));
    if (named<QRadioButton>(className) && qobject_cast<RadioGroup *>(object->parent()))
        return new OptionAccessible(static_cast<QRadioButton *>(object));
    return nullptr;
}

} // namespace

void installAccessibility(const QMetaObject &window)
{
    windowClass = &window;
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(factory);
        tellArrivingScreenReaders();
        installed = true;
    }
}

Announcer::Announcer(QWidget *window) : QObject(window) { setObjectName(QStringLiteral("announcer")); }

void Announcer::announce(const QString &line)
{
    m_line = line;
    announceOnPlatform(static_cast<QWidget *>(parent()), line);
    if (!QAccessible::isActive())
        return;
    if (QtAnnounces) {
        // From the focused control (the button just pressed), whose events screen readers
        // never hold back.
        QWidget *focus = QApplication::focusWidget();
        announceThroughQt(focus ? static_cast<QObject *>(focus) : parent(), line);
        return;
    }
    // Hidden and shown again, so that the same line twice is announced twice.
    QAccessibleEvent hide(this, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&hide);
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    QAccessibleEvent show(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&show);
}
