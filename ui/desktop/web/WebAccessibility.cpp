#include "desktop/ScreenReaderArrival.h"
#include "desktop/ScreenReaderPlatform.h"

#include <QAccessible>
#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <emscripten/bind.h>
#include <emscripten/eventloop.h>
#include <emscripten/val.h>

#include <functional>
#include <memory>
#include <string>

// In a web browser a screen reader reads the page, and the window is a picture in it (a canvas,
// hidden from screen readers). Qt's own mirror of the window in the page is off until a hidden
// button is found and pressed, and then flat: no questions holding their options, radio buttons
// without names, no focus. So the page gets a mirror of the window's accessibility tree of the
// program's own, kept up from Qt's accessibility events:
//   - a question is a radio group named by its caption, holding its options as radio buttons
//     named by their texts, with their checked state and their place ("Вариант 2 из 4");
//   - the buttons are buttons, the result box a text box with its text, the static texts text;
//   - in the order of the window's accessibility tree, which is the keyboard's;
//   - the keyboard focus is the page's focus: it moves to the mirror of the control Qt gives it
//     to, so a screen reader follows it and the page scrolls to keep it in view. The keys still
//     reach Qt, which listens on the window's element around the mirror and the canvas. In the
//     result box the focus stays on Qt's own input element, through which Qt takes typed text,
//     named as the box;
//   - a screen reader's click on an option or a button chooses or presses it, as in the window;
//   - each announcement (a new result line) goes to a live region, the focus staying where it is.
// The mirror lies behind the canvas and takes no pointer events: the mouse and touch reach the
// canvas as before.

namespace {

using emscripten::val;

std::string utf8(const QString &text) { return text.toStdString(); }

// Runs `then` once the window's first frame is in the page: Qt draws a window's controls and
// puts the picture into the page in one go, and a task posted from there runs after it.
// Building the mirror (some hundred calls into the page) is so kept out of the student's wait
// for the quiz.
class AfterFirstFrame : public QObject
{
public:
    // `then` is given the window, which is `window` or, where that is null, the first to draw.
    AfterFirstFrame(QWidget *window, std::function<void(QWidget *)> then)
        : QObject(window ? static_cast<QObject *>(window) : qApp), m_window(window), m_then(std::move(then))
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            (!m_window || static_cast<QWidget *>(watched)->window() == m_window)) {
            qApp->removeEventFilter(this);
            m_window = static_cast<QWidget *>(watched)->window();
            emscripten_set_timeout(&AfterFirstFrame::run, 0, new QPointer<AfterFirstFrame>(this));
        }
        return false;
    }

private:
    static void run(void *pointer)
    {
        const std::unique_ptr<QPointer<AfterFirstFrame>> me(static_cast<QPointer<AfterFirstFrame> *>(pointer));
        if (*me) {
            if ((*me)->m_window && (*me)->m_window->isVisible()) // not if the window went first
                (*me)->m_then((*me)->m_window);
            (*me)->deleteLater();
        }
    }

    QPointer<QWidget> m_window;
    std::function<void(QWidget *)> m_then;
};

class Mirror
{
public:
    static Mirror &instance()
    {
        static Mirror mirror;
        return mirror;
    }

    void update(QAccessibleEvent *event);
    void start();
    static void activated(val event);
    static void inputFocused(val event);

private:
    void build(QWidget *window);
    val elementFor(QAccessibleInterface *iface, QWidget *window, QPoint parentAt);
    void syncState(QAccessibleInterface *iface, val element) const;
    void placeFocus() const;
    void announce(const QString &line);
    val find(QObject *object) const { return m_elements.value(object, val::undefined()); }

    QPointer<QWidget> m_window;
    val m_root = val::undefined();
    val m_live = val::undefined();
    val m_input = val::undefined(); // Qt's input element
    QHash<QObject *, val> m_elements;
    bool m_building = false;
};

// The element of Qt's window in the page that holds accessibility's mirror: inside the window's
// element, whose key listeners so hear the keys pressed on the mirror's focused element.
val accessibilityContainer(QWidget *window)
{
    const val containers = val::module_property("qtContainerElements");
    if (!containers.isArray() || containers["length"].as<int>() < 1 || !window->windowHandle())
        return val::undefined();
    const val shadow = containers[0].call<val>("querySelector", std::string("#qt-shadow-container"));
    if (shadow.isNull() || shadow["shadowRoot"].isNull())
        return val::undefined();
    const std::string selector =
        "#qt-window-" + std::to_string(window->windowHandle()->winId()) + " .qt-window-a11y-container";
    const val container = shadow["shadowRoot"].call<val>("querySelector", selector);
    return container.isNull() ? val::undefined() : container;
}

// What a click on the control does, where it does something: its press or its toggle action.
QString pressOrToggle(QAccessibleInterface *iface)
{
    const QStringList names = iface->actionInterface() ? iface->actionInterface()->actionNames() : QStringList();
    for (const QString &action :
         {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()}) {
        if (names.contains(action))
            return action;
    }
    return QString();
}

bool holdsRadioButtons(QAccessibleInterface *iface)
{
    for (int i = 0; i < iface->childCount(); ++i) {
        if (QAccessibleInterface *child = iface->child(i); child && child->role() == QAccessible::RadioButton)
            return true;
    }
    return false;
}

void Mirror::build(QWidget *window)
{
    const val container = accessibilityContainer(window);
    if (container.isUndefined())
        return;
    // Qt's own way in, a hidden "Enable Screen Reader" button, would only put its flat mirror
    // beside this one: out of the tree.
    const val buttons = container.call<val>("querySelectorAll", std::string("button"));
    for (int i = 0; i < buttons["length"].as<int>(); ++i)
        buttons[i].set("hidden", true);

    m_building = true;
    m_window = window;
    m_elements.clear();
    if (!m_root.isUndefined())
        m_root.call<void>("remove");
    m_root = elementFor(QAccessible::queryAccessibleInterface(window), window, QPoint());

    const val document = val::global("document");
    m_live = document.call<val>("createElement", std::string("div"));
    m_live.call<void>("setAttribute", std::string("role"), std::string("status"));
    m_live.call<void>("setAttribute", std::string("aria-live"), std::string("polite"));
    m_root.call<void>("appendChild", m_live);
    container.call<void>("appendChild", m_root);
    m_building = false;
    // Qt focuses its input element as the focus moves (before or after the focus event).
    if (m_input.isUndefined()) {
        const val input = document.call<val>("querySelector", std::string("body > input"));
        if (!input.isNull()) {
            m_input = input;
            m_input.call<void>("addEventListener", std::string("focus"),
                               val::module_property("quizMirrorInputFocused"));
        }
    }
    placeFocus();
}

// The element for one node of the tree, and those of its children inside it; parentAt is where
// the parent's element stands in the window.
val Mirror::elementFor(QAccessibleInterface *iface, QWidget *window, QPoint parentAt)
{
    const val document = val::global("document");
    val element = document.call<val>("createElement", std::string("div"));
    std::string role;
    switch (iface->role()) {
    case QAccessible::Window:
        role = "region";
        break;
    case QAccessible::Form:
    case QAccessible::Grouping:
        role = holdsRadioButtons(iface) ? "radiogroup" : "group";
        break;
    case QAccessible::RadioButton:
        role = "radio";
        break;
    case QAccessible::Button:
        role = "button";
        break;
    case QAccessible::EditableText:
        role = "textbox";
        element.call<void>("setAttribute", std::string("aria-multiline"), std::string("true"));
        element["style"].set("whiteSpace", std::string("pre-wrap")); // its lines kept as lines
        break;
    default:
        break;
    }
    if (!role.empty())
        element.call<void>("setAttribute", std::string("role"), role);

    const QAccessible::State state = iface->state();
    if (state.focusable)
        element.call<void>("setAttribute", std::string("tabindex"), std::string("-1"));
    if (QObject *object = iface->object()) {
        m_elements.insert(object, element);
        if (!pressOrToggle(iface).isEmpty())
            element.call<void>("addEventListener", std::string("click"), val::module_property("quizMirrorActivated"));
    }

    // At the control's place, below the canvas, out of the pointer's way, drawing nothing.
    val style = element["style"];
    const QRect rect = iface->rect();
    const QPoint at = window->mapFromGlobal(rect.topLeft());
    style.set("position", std::string("absolute"));
    style.set("left", std::to_string(at.x() - parentAt.x()) + "px");
    style.set("top", std::to_string(at.y() - parentAt.y()) + "px");
    style.set("width", std::to_string(rect.width()) + "px");
    style.set("height", std::to_string(rect.height()) + "px");
    style.set("pointerEvents", std::string("none"));
    style.set("color", std::string("transparent"));
    style.set("outline", std::string("none"));
    style.set("overflow", std::string("hidden"));

    syncState(iface, element);
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (child && child->role() != QAccessible::Notification)
            element.call<void>("appendChild", elementFor(child, window, at));
    }
    return element;
}

// Name, description, checked state, text and visibility, as Qt's tree has them now.
void Mirror::syncState(QAccessibleInterface *iface, val element) const
{
    const QAccessible::State state = iface->state();
    element.set("hidden", bool(state.invisible));
    const QAccessible::Role role = iface->role();
    const QString name = iface->text(QAccessible::Name);
    if (role == QAccessible::StaticText) {
        element.set("textContent", utf8(name));
        return;
    }
    if (!name.isEmpty())
        element.call<void>("setAttribute", std::string("aria-label"), utf8(name));
    else
        element.call<void>("removeAttribute", std::string("aria-label"));
    const QString description = iface->text(QAccessible::Description);
    if (!description.isEmpty())
        element.call<void>("setAttribute", std::string("aria-description"), utf8(description));
    if (role == QAccessible::RadioButton)
        element.call<void>("setAttribute", std::string("aria-checked"), std::string(state.checked ? "true" : "false"));
    if (role == QAccessible::EditableText)
        element.set("textContent", utf8(iface->text(QAccessible::Value)));
}

// Puts the page's focus where Qt's is. Qt's web platform puts it on an input element of its own
// (at the page's end) whenever a control takes the focus, and Qt types through it (the
// composition of accented letters, a touch screen's keyboard): a text widget leaves the focus
// there, the element named as the widget. Elsewhere the element stays out of a screen reader's
// way, and the focus goes to the mirror of the control.
void Mirror::placeFocus() const
{
    QWidget *focused = QApplication::focusWidget();
    val element = find(focused);
    if (element.isUndefined())
        return;
    const bool typed = focused->testAttribute(Qt::WA_InputMethodEnabled);
    if (!m_input.isUndefined()) {
        m_input.call<void>("setAttribute", std::string("aria-hidden"), std::string(typed ? "false" : "true"));
        if (typed) {
            m_input.call<void>("setAttribute", std::string("aria-label"), element["ariaLabel"]);
            return;
        }
    }
    element.call<void>("focus");
}

void Mirror::announce(const QString &line)
{
    if (m_live.isUndefined())
        return;
    // A new node each time, so that the same line twice is announced twice.
    val node = val::global("document").call<val>("createElement", std::string("div"));
    node.set("textContent", utf8(line));
    m_live.call<void>("replaceChildren", node);
}

void Mirror::update(QAccessibleEvent *event)
{
    if (m_building)
        return;
    QObject *object = event->object();
    if (event->type() == QAccessible::ObjectShow && object && object->isWidgetType() &&
        static_cast<QWidget *>(object)->isWindow() && (m_window.isNull() || m_window == object)) {
        // Shown again: once Qt has made the window's element in the page, and drawn it.
        new AfterFirstFrame(static_cast<QWidget *>(object), [this](QWidget *window) { build(window); });
    }
    if (event->type() == QAccessible::Announcement) {
        announce(static_cast<QAccessibleAnnouncementEvent *>(event)->message());
        return;
    }
    val element = find(object);
    if (element.isUndefined())
        return;
    switch (event->type()) {
    case QAccessible::Focus:
        // Once Qt has done with the change.
        QMetaObject::invokeMethod(
            qApp, [this] { placeFocus(); }, Qt::QueuedConnection);
        break;
    case QAccessible::ObjectShow:
    case QAccessible::ObjectHide:
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
    case QAccessible::StateChanged:
    case QAccessible::ValueChanged:
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
        if (QAccessibleInterface *iface = event->accessibleInterface())
            syncState(iface, element);
        break;
    default:
        break;
    }
}

// A screen reader's click on a mirrored option or button: the control takes the focus and is
// chosen or pressed, as a click in the window does.
void Mirror::activated(val event)
{
    Mirror &mirror = instance();
    const val target = event["currentTarget"];
    for (auto it = mirror.m_elements.cbegin(); it != mirror.m_elements.cend(); ++it) {
        if (!it.value().strictlyEquals(target))
            continue;
        // Not again for the controls around it.
        event.call<void>("stopPropagation");
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(it.key());
        const QString action = iface ? pressOrToggle(iface) : QString();
        if (action.isEmpty())
            return;
        if (auto *widget = qobject_cast<QWidget *>(it.key()))
            widget->setFocus(Qt::OtherFocusReason);
        iface->actionInterface()->doAction(action);
        return;
    }
}

void Mirror::inputFocused(val) { instance().placeFocus(); }

// Once the window has first drawn: Qt's accessibility on (a platform's, where on the desktop a
// screen reader's arrival turns it on: some of Qt's controls report changes only then), and the
// mirror built. Before, each control made would be reported to it.
void Mirror::start()
{
    new AfterFirstFrame(nullptr, [this](QWidget *window) {
        if (QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility())
            platform->setActive(true);
        build(window);
    });
}

} // namespace

EMSCRIPTEN_BINDINGS(quizMirror)
{
    emscripten::function("quizMirrorActivated", &Mirror::activated);
    emscripten::function("quizMirrorInputFocused", &Mirror::inputFocused);
}

// A page's screen reader needs no telling: it reads the mirror, which is there from the window's
// first frame on. What it takes is Qt's accessibility events to the mirror rather than to Qt's
// own.
void tellArrivingScreenReaders()
{
    QAccessible::installUpdateHandler([](QAccessibleEvent *event) { Mirror::instance().update(event); });
    Mirror::instance().start();
}

// The page's mirror makes a question of this role a radio group named by its caption.
QAccessible::Role questionRole() { return QAccessible::Form; }

// The mirror's live region takes Qt's events: nothing more.
void announceOnPlatform(QWidget *, const QString &) {}
