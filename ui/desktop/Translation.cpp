#include "Translation.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTranslator>

namespace {

class FirstMenuFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *, QEvent *event) override
    {
        // Before the widget builds its menu with tr().
        if (event->type() == QEvent::ContextMenu) {
            installQtRussian();
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

} // namespace

void installQtRussianOnFirstMenu()
{
    QCoreApplication *app = QCoreApplication::instance();
    app->installEventFilter(new FirstMenuFilter(app));
}

void installQtRussian()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral(":/translations/qtbase_ru.qm")))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}
