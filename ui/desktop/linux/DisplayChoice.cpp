/*
 * Chooses the Qt platform in two stages: the environment, the X server, the Wayland socket and the
 * plugin folders are first boiled down to a DisplayFacts, then choosePlatform decides from those
 * facts alone. prepareDisplay runs both and either sets QT_QPA_PLATFORM or prints the reason for
 * failing. The stages depend on each other: facts are gathered only where the choice reads them,
 * so a new condition in choosePlatform may need a fact that displayFactsFromEnvironment skips
 * today.
 */
#include "DisplayChoice.h"

#include "desktop/QtScaling.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {
// The platform an entry of QT_QPA_PLATFORM names, without its options ("xcb:nomitshm"), as Qt
// matches it: whatever the case.
QByteArray platformName(const QByteArray &entry) { return entry.split(':').constFirst().trimmed().toLower(); }

// The entries of QT_QPA_PLATFORM in the order Qt tries them, each with its options.
QList<QByteArray> requestedEntries(const QByteArray &requested)
{
    // Empty entries are dropped and options kept: " ;xcb:nomitshm" gives just "xcb:nomitshm".
    QList<QByteArray> entries;
    for (const QByteArray &entry : requested.split(';'))
        if (!platformName(entry).isEmpty())
            entries << entry.trimmed();
    return entries;
}

bool isWayland(const QByteArray &name) { return name == "wayland" || name.startsWith("wayland-"); }

// A plain comparison is enough, because pluginKeys and platformName both turn names into lower
// case.
bool pluginInstalled(const DisplayFacts &facts, const QByteArray &name) { return facts.platformPlugins.contains(name); }

// Why the X display cannot be drawn on; empty when it can.
QString xProblem(const DisplayFacts &facts)
{
    const QString xDisplay = QString::fromLocal8Bit(facts.xDisplay);
    switch (facts.x) {
    case XDisplayState::Usable:
        return {};
    case XDisplayState::Silent:
        return QStringLiteral("the X display %1 does not answer").arg(xDisplay);
    case XDisplayState::OnlyEightBit:
        return QStringLiteral("the X display %1 offers no colour depth above 8 bits").arg(xDisplay);
    // Only this state needs a second look: no DISPLAY at all and a DISPLAY that cannot be opened
    // get different messages.
    case XDisplayState::Unreachable:
        break;
    }
    return facts.xDisplay.isEmpty() ? QStringLiteral("DISPLAY is not set")
                                    : QStringLiteral("cannot open the X display %1").arg(xDisplay);
}

// Why an entry asked for cannot start; empty when it can, as far as can be told without Qt.
QString whyNot(const QByteArray &name, const DisplayFacts &facts)
{
    // The plugin comes first, so where plugin and display are both missing, the plugin is the
    // reason given.
    if (!pluginInstalled(facts, name))
        return isWayland(name)
                   ? QStringLiteral("Qt's Wayland plugin \"%1\" is not installed (package qt6-wayland)")
                         .arg(QString::fromLocal8Bit(name))
                   : QStringLiteral("Qt has no platform plugin \"%1\" here").arg(QString::fromLocal8Bit(name));
    if (name == "xcb")
        return xProblem(facts);
    if (isWayland(name) && !facts.waylandReachable)
        return QStringLiteral("nothing answers on the Wayland display %1")
            .arg(QString::fromLocal8Bit(facts.waylandDisplay));
    // A platform that is neither xcb nor Wayland needs nothing but its plugin.
    return {};
}

PlatformChoice chooseRequested(const DisplayFacts &facts)
{
    QStringList reasons;
    // Remembers that xcb was among the entries that failed, since advice about DISPLAY helps only
    // then.
    bool x11 = false;
    for (const QByteArray &entry : requestedEntries(facts.requestedPlatform)) {
        const QByteArray name = platformName(entry);
        const QString reason = whyNot(name, facts);
        // The first entry without a problem wins, and reasons gathered before it are dropped:
        // "wayland;xcb:nomitshm" without the Wayland plugin but with a usable X display gives
        // "xcb:nomitshm".
        if (reason.isEmpty())
            return {entry, {}};
        reasons << reason;
        x11 = x11 || name == "xcb";
    }
    return {{},
            QStringLiteral("QT_QPA_PLATFORM=%1 names no platform to show the window on: %2; unset it to let the quiz "
                           "choose%3")
                .arg(QString::fromLocal8Bit(facts.requestedPlatform), reasons.join(QStringLiteral("; ")),
                     x11 ? QStringLiteral(", or set DISPLAY to a running X server") : QString())};
}
} // namespace

PlatformChoice choosePlatform(const DisplayFacts &facts)
{
    if (!facts.requestedPlatform.isEmpty())
        return chooseRequested(facts);
    if (facts.x == XDisplayState::Usable)
        return {QByteArrayLiteral("xcb"), {}};
    const QString xDisplay = QString::fromLocal8Bit(facts.xDisplay);
    // Wayland is not tried here, even where a compositor runs: displayFactsFromEnvironment returns
    // early in this state, so the Wayland facts are not filled in.
    if (facts.x == XDisplayState::OnlyEightBit)
        return {{},
                QStringLiteral("the X display %1 offers no colour depth above 8 bits, which Qt cannot draw on; "
                               "run the X server at 16 or 24 bits per pixel")
                    .arg(xDisplay)};
    // No X display answers: Wayland, where the session has a compositor.
    const bool wayland = !facts.waylandDisplay.isEmpty();
    // The plugin must answer to exactly "wayland", the name handed to Qt; one that answers only to
    // "wayland-egl" does not count.
    if (wayland && facts.waylandReachable && pluginInstalled(facts, "wayland"))
        return {QByteArrayLiteral("wayland"), {}};

    // Only Silent and Unreachable get this far. The message is built in pieces, so each part added
    // below brings its own leading comma or semicolon.
    QString error = facts.x == XDisplayState::Silent
                        ? QStringLiteral("the X display %1 does not answer (a stopped X server, or a host that cannot "
                                         "be reached)")
                              .arg(xDisplay)
                        : xProblem(facts);
    if (facts.x == XDisplayState::Unreachable && facts.xDisplay.isEmpty())
        error.prepend(QStringLiteral("no display to show the window on: "));
    if (wayland) {
        const QString waylandDisplay = QString::fromLocal8Bit(facts.waylandDisplay);
        // If the socket does answer, the missing plugin is the one condition left that can have
        // failed above.
        error += !facts.waylandReachable
                     ? QStringLiteral(", and nothing answers on the Wayland display %1").arg(waylandDisplay)
                     : QStringLiteral(", and the Wayland display %1 needs Qt's Wayland plugin (package qt6-wayland)")
                           .arg(waylandDisplay);
    }
    error += QStringLiteral("; start the quiz from a desktop session, or set DISPLAY to a running X server");
    return {{}, error};
}

namespace {
// Blocks for as long as the connection attempt takes, so it is called only on the thread that
// probeXDisplay starts.
XDisplayState askXServer(const QByteArray &display)
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(display.constData(), &screenNumber);
    XDisplayState state = XDisplayState::Unreachable;
    if (!xcb_connection_has_error(connection)) {
        // The server answered, so the state starts at the lesser result, and a single suitable
        // visual raises it to Usable.
        state = XDisplayState::OnlyEightBit;
        xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
        // Steps to the screen the display name asks for: ":0.1" gives screenNumber 1, so one step.
        // Checking rem keeps the iterator from running past the last screen.
        for (int i = 0; i < screenNumber && screen.rem; ++i)
            xcb_screen_next(&screen);
        if (screen.rem) {
            for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem; xcb_depth_next(&depth)) {
                if (depth.data->depth <= 8)
                    continue;
                // A depth may be listed without any visual, and then no window can be drawn at it,
                // so the depth alone does not count.
                for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem; xcb_visualtype_next(&visual))
                    if (visual.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                        visual.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR)
                        state = XDisplayState::Usable;
            }
        }
    }
    // Needed after a failed attempt too: xcb_connect returns a connection object even then, and
    // this frees it.
    xcb_disconnect(connection);
    return state;
}
} // namespace

XDisplayState probeXDisplay(const QByteArray &display, int timeoutMs)
{
    if (display.isEmpty())
        return XDisplayState::Unreachable;
    // xcb_connect has no time limit of its own: a host that drops packets, or a stopped X
    // server, would hold the start for minutes or for good. It is asked on a thread of its
    // own; one that does not answer in time is left behind, as the process then ends.
    struct Answer {
        // Guards state, which stays empty until the thread has its answer; that is how "no answer
        // yet" differs from any result.
        std::mutex mutex;
        std::condition_variable ready;
        std::optional<XDisplayState> state;
    };
    // Shared by this function and the thread, so whichever finishes last frees it. A local Answer
    // would be gone when a late thread writes to it after the time limit; display is captured by
    // copy for the same reason.
    auto answer = std::make_shared<Answer>();
    std::thread([answer, display] {
        const XDisplayState state = askXServer(display);
        const std::lock_guard<std::mutex> lock(answer->mutex);
        answer->state = state;
        answer->ready.notify_one();
    }).detach();
    std::unique_lock<std::mutex> lock(answer->mutex);
    // The condition is checked before waiting and after each wake-up, so an answer that came
    // before the wait began is not missed and a spurious wake-up is not taken for one.
    if (!answer->ready.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return answer->state.has_value(); }))
        return XDisplayState::Silent;
    return *answer->state;
}

namespace {
// Where Qt looks for its platform plugins.
QStringList platformPluginFolders()
{
    QStringList folders = {QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms")};
    for (const QString &path : qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << path + QStringLiteral("/platforms");
    // This variable names the folder that holds the plugins itself, so no "/platforms" is added.
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM_PLUGIN_PATH"))
        folders << qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    return folders;
}

// The names a platform plugin answers to, read from its metadata without loading it.
QList<QByteArray> pluginKeys(const QString &path)
{
    QList<QByteArray> names;
    // A file that is not a Qt plugin has empty metadata; each lookup then yields an empty value,
    // and the list of names stays empty.
    const QJsonArray keys = QPluginLoader(path)
                                .metaData()
                                .value(QStringLiteral("MetaData"))
                                .toObject()
                                .value(QStringLiteral("Keys"))
                                .toArray();
    for (const QJsonValue &key : keys)
        names << key.toString().toLower().toUtf8();
    return names;
}

// The names every installed platform plugin answers to (Qt 6.11 has one libqwayland.so for
// every Wayland platform, where 6.4 and 6.8 have a file each), read without loading one.
QList<QByteArray> installedPlatformPlugins()
{
    QList<QByteArray> names;
    // A folder that does not exist adds nothing. One listed twice adds its names twice, which does
    // no harm, as the list is only searched.
    for (const QString &folder : platformPluginFolders()) {
        const QFileInfoList plugins = QDir(folder).entryInfoList({QStringLiteral("*.so")}, QDir::Files);
        for (const QFileInfo &plugin : plugins)
            names << pluginKeys(plugin.filePath());
    }
    return names;
}

bool waylandReachable(const QByteArray &display)
{
    // A bare name is looked up in the runtime folder: "wayland-0" with
    // XDG_RUNTIME_DIR=/run/user/1000 gives /run/user/1000/wayland-0. An absolute path is used as
    // it is.
    const QByteArray path = display.startsWith('/') ? display : qgetenv("XDG_RUNTIME_DIR") + '/' + display;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The comparison includes equality to leave room for the terminating zero, which the zeroed
    // address already holds: with 108 bytes, a path of 107 still fits.
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::copy(path.begin(), path.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Connecting is the whole test: a socket file left behind with no listener refuses. No Wayland
    // message is exchanged.
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}
} // namespace

DisplayFacts displayFactsFromEnvironment()
{
    DisplayFacts facts;
    facts.requestedPlatform = qgetenv("QT_QPA_PLATFORM").trimmed();
    QList<QByteArray> names;
    for (const QByteArray &entry : requestedEntries(facts.requestedPlatform))
        names << platformName(entry);
    const bool requested = !names.isEmpty();
    // A request that does not name xcb skips the X server, and with it a wait of up to the probe's
    // time limit.
    if (!requested || names.contains("xcb")) {
        facts.xDisplay = qgetenv("DISPLAY");
        facts.x = probeXDisplay(facts.xDisplay);
        // Without a request, these two states settle the choice by themselves, so the Wayland and
        // plugin facts stay empty. With a request the search goes on, as whyNot needs the plugin
        // names even for xcb.
        if (!requested && (facts.x == XDisplayState::Usable || facts.x == XDisplayState::OnlyEightBit))
            return facts;
    }
    if (requested ? std::any_of(names.begin(), names.end(), isWayland)
                  : !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        // Qt's own default where WAYLAND_DISPLAY is unset and Wayland is asked for.
        facts.waylandDisplay = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? QByteArrayLiteral("wayland-0")
                                                                              : qgetenv("WAYLAND_DISPLAY");
        facts.waylandReachable = waylandReachable(facts.waylandDisplay);
    }
    // Without a request the plugins matter only for falling back to Wayland, which is ruled out
    // already when no compositor answers.
    if (requested || facts.waylandReachable)
        facts.platformPlugins = installedPlatformPlugins();
    return facts;
}

bool prepareDisplay(const char *programPath)
{
    neutraliseQtScaling();
    // This has to happen before the application object is created, because Qt reads
    // QT_QPA_PLATFORM while constructing it.
    const PlatformChoice choice = choosePlatform(displayFactsFromEnvironment());
    if (!choice.error.isEmpty()) {
        // Cuts the path down to the file name: "/usr/bin/quiz" prints as "quiz", and a name
        // without a slash is printed whole.
        const char *slash = std::strrchr(programPath, '/');
        std::fprintf(stderr, "%s: %s\n", slash ? slash + 1 : programPath, qPrintable(choice.error));
        return false;
    }
    qputenv("QT_QPA_PLATFORM", choice.platform);
    return true;
}
