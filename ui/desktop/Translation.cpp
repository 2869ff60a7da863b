/*
 * Loads Qt's Russian texts on demand and at most once. Each FirstMenuFilter waits on one object,
 * calls installQtRussian() at its first context menu event and then removes itself; a static flag
 * makes the calls of the remaining filters return at once.
 */
#include "Translation.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

class FirstMenuFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Before the widget builds its menu with tr().
        if (event->type() == QEvent::ContextMenu) {
            installQtRussian();
            watched->removeEventFilter(this);
            deleteLater();
        }
        // The event is not consumed, so the widget goes on to build its menu.
        return false;
    }
};

} // namespace

void installQtRussianOnFirstMenu(QObject *objectWithMenu)
{
    objectWithMenu->installEventFilter(new FirstMenuFilter(objectWithMenu));
}

bool installQtRussian(const QString &folder)
{
    static bool installed = false;
    if (installed)
        return true;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_ru"),
                          folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder)) {
        // The flag stays false, so the next filter's call tries again.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = true;
    return true;
}
