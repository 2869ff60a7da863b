/*
 * Filters native Windows messages ahead of Qt's own handling and exits the process at once when
 * the session really ends.
 */
#include "SessionEnd.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>

#include <windows.h>

namespace {

class SessionEndFilter : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        // Under this type, message points to a MSG, which the cast below relies on.
        if (type != "windows_generic_MSG")
            return false;
        const auto *msg = static_cast<const MSG *>(message);
        // wParam says whether the session really ends; another program may have refused.
        if (msg->message == WM_ENDSESSION && msg->wParam)
            ExitProcess(0);
        return false;
    }
};

} // namespace

void endWithTheSession()
{
    // Static because Qt keeps the bare pointer without owning it.
    static SessionEndFilter filter;
    QCoreApplication::instance()->installNativeEventFilter(&filter);
}
