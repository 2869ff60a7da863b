#include "desktop/FramePlacement.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <emscripten/val.h>

#include <string>

namespace {

// Qt's web platform makes a window active as it makes it, before it shows, when none of its
// controls can take the focus yet; Qt then gives the focus to the first control of its own
// focus chain (a question's first option) instead of the one the window chose. The window's
// choice is given back once it has first shown.
class FirstFocus : public QObject
{
public:
    FirstFocus(QWidget *window, QWidget *chosen) : QObject(window), m_chosen(chosen) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // Once the showing is done, and Qt's choice made.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_chosen && m_chosen->isVisible())
                        m_chosen->setFocus(Qt::ActiveWindowFocusReason);
                    deleteLater();
                },
                Qt::QueuedConnection);
            watched->removeEventFilter(this);
        }
        return false;
    }

private:
    QPointer<QWidget> m_chosen;
};

} // namespace

// In a web page there is no frame and no place on a screen: Qt shows a top-level window full
// screen in the element the page gives it, so the window is as large as that element. The
// element is sized here to hold the controls, the client's designed size; the page scrolls
// where the browser's window is smaller, as the window would on a small screen.
struct FramePlacement::Platform {};

FramePlacement::FramePlacement(QWidget *window, const QRect &designed) : m_window(window), m_designed(designed) {}

FramePlacement::~FramePlacement() = default;

void FramePlacement::place(QSize extent)
{
    const emscripten::val containers = emscripten::val::module_property("qtContainerElements");
    if (containers.isArray() && containers["length"].as<int>() > 0) {
        emscripten::val style = containers[0]["style"];
        style.set("width", std::to_string(extent.width()) + "px");
        style.set("height", std::to_string(extent.height()) + "px");
        // Qt takes a screen's size from its element when the page or the element is resized
        // by the browser, not when the program resizes it: it is told.
        emscripten::val::module_property("qtResizeAllScreens")(emscripten::val::null());
    }
    m_window->resize(extent);
    m_window->installEventFilter(new FirstFocus(m_window, m_window->focusWidget()));
}
