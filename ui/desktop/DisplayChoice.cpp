/*
 * Decides, before Qt starts, which platform the window is shown on, and hands the result to Qt
 * through QT_QPA_PLATFORM. prepareDisplay() drives it: displayFactsFromEnvironment() probes
 * displays and plugins, and choosePlatform() turns those facts into a platform or an error text,
 * touching neither the environment nor a display itself. Probes whose answers would not matter are
 * skipped, so the two functions have to branch alike: a fact that a branch of the choice reads
 * must be filled in on the same branch of the gathering.
 */
#include "DisplayChoice.h"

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

bool asksForX11(const QByteArray &requestedPlatform)
{
    // "xcb" or "xcb:option=value"; a list such as "xcb;wayland" has fallbacks of its own.
    if (requestedPlatform.contains(';'))
        return false;
    // "XCB:nomitshm" is cut to "XCB" and matches; an empty request splits into one empty entry and
    // does not.
    return requestedPlatform.split(':').constFirst().trimmed().compare("xcb", Qt::CaseInsensitive) == 0;
}

namespace {
// The platform an entry of QT_QPA_PLATFORM names, without its options ("xcb:nomitshm").
QByteArray platformName(const QByteArray &entry) { return entry.split(':').constFirst().trimmed().toLower(); }

// Keeps the order of the request and drops empty entries: "xcb:nomitshm;;Wayland" gives "xcb",
// "wayland".
QList<QByteArray> requestedPlatforms(const QByteArray &requested)
{
    QList<QByteArray> names;
    for (const QByteArray &entry : requested.split(';'))
        if (!platformName(entry).isEmpty())
            names << platformName(entry);
    return names;
}

// Why a platform asked for cannot start; empty when it can, as far as can be told without Qt.
QString whyNot(const QByteArray &name, const DisplayFacts &facts)
{
    if (name == "xcb") {
        const QString xDisplay = QString::fromLocal8Bit(facts.xDisplay);
        switch (facts.x) {
        case XDisplayState::Usable:
            return {};
        case XDisplayState::Silent:
            return QStringLiteral("the X display %1 does not answer").arg(xDisplay);
        case XDisplayState::OnlyEightBit:
            return QStringLiteral("the X display %1 offers no colour depth above 8 bits").arg(xDisplay);
        case XDisplayState::Unreachable:
            return facts.xDisplay.isEmpty() ? QStringLiteral("DISPLAY is not set")
                                            : QStringLiteral("cannot open the X display %1").arg(xDisplay);
        }
    }
    // The prefix also takes in names such as "wayland-egl", which are judged by the same two
    // facts.
    if (name.startsWith("wayland")) {
        if (!facts.waylandPluginInstalled)
            return QStringLiteral("Qt's Wayland plugin is not installed (package qt6-wayland)");
        if (!facts.waylandReachable)
            return QStringLiteral("nothing answers on the Wayland display %1")
                .arg(QString::fromLocal8Bit(facts.waylandDisplay));
        return {};
    }
    // Other names, "offscreen" for one, need no display probed. The comparison is exact, which
    // works because platformName() and pluginKeys() both lower the case.
    if (!facts.platformPlugins.contains(name))
        return QStringLiteral("Qt has no platform plugin \"%1\" here").arg(QString::fromLocal8Bit(name));
    return {};
}
} // namespace

// A request other than plain xcb is judged by its own list alone. Otherwise X comes first, and
// Wayland is considered only where nothing was requested and the X display is unreachable: with
// DISPLAY unset, a Wayland display that answers and the plugin installed, the result is "wayland".
PlatformChoice choosePlatform(const DisplayFacts &facts)
{
    const bool requested = !facts.requestedPlatform.isEmpty();
    if (requested && !asksForX11(facts.requestedPlatform)) {
        QStringList reasons;
        for (const QByteArray &name : requestedPlatforms(facts.requestedPlatform)) {
            const QString reason = whyNot(name, facts);
            // One platform that can start is enough, but Qt gets the whole request back, options
            // included, as it walks the list itself: "wayland;xcb" with only X usable stays
            // "wayland;xcb".
            if (reason.isEmpty())
                return {facts.requestedPlatform, {}};
            reasons << reason;
        }
        return {{},
                QStringLiteral("QT_QPA_PLATFORM=%1 names no platform to show the window on: %2; unset it to let the "
                               "quiz choose")
                    .arg(QString::fromLocal8Bit(facts.requestedPlatform), reasons.join(QStringLiteral("; ")))};
    }
    if (facts.x == XDisplayState::Usable)
        return {requested ? facts.requestedPlatform : QByteArrayLiteral("xcb"), {}};
    const QString xDisplay = QString::fromLocal8Bit(facts.xDisplay);
    // An X server that is silent or too shallow ends the choice here, even in a Wayland session;
    // displayFactsFromEnvironment() relies on this and leaves the Wayland facts out in both cases.
    if (facts.x == XDisplayState::Silent)
        return {{},
                QStringLiteral("the X display %1 does not answer (a stopped X server, or a host that cannot be "
                               "reached); start the quiz from a desktop session, or set DISPLAY to a running X server")
                    .arg(xDisplay)};
    if (facts.x == XDisplayState::OnlyEightBit)
        return {{},
                QStringLiteral("the X display %1 offers no colour depth above 8 bits, which Qt cannot draw on; "
                               "run the X server at 16 or 24 bits per pixel")
                    .arg(xDisplay)};
    // A request for xcb rules Wayland out, so the error below then speaks of X alone.
    const bool wayland = !requested && !facts.waylandDisplay.isEmpty();
    if (wayland && facts.waylandReachable && facts.waylandPluginInstalled)
        return {QByteArrayLiteral("wayland"), {}};

    QString error = facts.xDisplay.isEmpty() ? QStringLiteral("no display to show the window on: DISPLAY is not set")
                                             : QStringLiteral("cannot open the X display %1").arg(xDisplay);
    if (wayland) {
        const QString waylandDisplay = QString::fromLocal8Bit(facts.waylandDisplay);
        error += !facts.waylandReachable
                     ? QStringLiteral(", and nothing answers on the Wayland display %1").arg(waylandDisplay)
                     : QStringLiteral(", and the Wayland display %1 needs Qt's Wayland plugin (package qt6-wayland)")
                           .arg(waylandDisplay);
    }
    error += QStringLiteral("; start the quiz from a desktop session, or set DISPLAY to a running X server");
    return {{}, error};
}

namespace {
// Can block for as long as xcb_connect does, so probeXDisplay() calls it on a separate thread.
XDisplayState askXServer(const QByteArray &display)
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(display.constData(), &screenNumber);
    XDisplayState state = XDisplayState::Unreachable;
    if (!xcb_connection_has_error(connection)) {
        // A server that answers counts as too shallow until a visual below proves otherwise.
        state = XDisplayState::OnlyEightBit;
        xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
        // xcb_connect took the screen number from the display's name: ":0.1" gives 1, so the
        // iterator moves on once. The check of rem stops it at the end of the list.
        for (int i = 0; i < screenNumber && screen.rem; ++i)
            xcb_screen_next(&screen);
        if (screen.rem) {
            for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem; xcb_depth_next(&depth)) {
                if (depth.data->depth <= 8)
                    continue;
                // A depth alone is not enough, as a server may list one without any visuals: depth
                // 24 counts only with a TrueColor or DirectColor visual.
                for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem; xcb_visualtype_next(&visual))
                    if (visual.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                        visual.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR)
                        state = XDisplayState::Usable;
            }
        }
    }
    // Needed after a failed connection too, since xcb_connect returns an object to release either
    // way.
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
        std::mutex mutex;
        std::condition_variable ready;
        std::optional<XDisplayState> state;
    };
    // Owned by both threads, so an answer that comes after the time limit is still written to live
    // memory when this function has long returned.
    auto answer = std::make_shared<Answer>();
    std::thread([answer, display] {
        // Asked before the mutex is taken: wait_for needs the mutex back to return, so holding it
        // during the connection would defeat the time limit.
        const XDisplayState state = askXServer(display);
        const std::lock_guard<std::mutex> lock(answer->mutex);
        answer->state = state;
        answer->ready.notify_one();
    }).detach();
    std::unique_lock<std::mutex> lock(answer->mutex);
    // The condition also covers an answer that came before the wait began, whose notification
    // nobody heard, and wake-ups without an answer.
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
    // This variable names the folder of the platform plugins itself, so no "/platforms" is added,
    // unlike for QT_PLUGIN_PATH, where "/a:/b" gives "/a/platforms" and "/b/platforms".
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM_PLUGIN_PATH"))
        folders << qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    return folders;
}

// The names a platform plugin answers to, read from its metadata without loading it.
QList<QByteArray> pluginKeys(const QString &path)
{
    QList<QByteArray> names;
    // A library without plugin metadata yields empty objects and an empty array along the chain,
    // and so no names.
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

// Qt's Wayland platform plugin: libqwayland-generic.so in Qt 6.4 and 6.8, one libqwayland.so
// for every Wayland platform in Qt 6.11; known by the name it answers to.
bool waylandPluginInstalled()
{
    for (const QString &folder : platformPluginFolders()) {
        const QFileInfoList plugins = QDir(folder).entryInfoList({QStringLiteral("libqwayland*.so")}, QDir::Files);
        for (const QFileInfo &plugin : plugins) {
            if (pluginKeys(plugin.filePath()).contains("wayland"))
                return true;
        }
    }
    return false;
}

// The names every installed platform plugin answers to.
QList<QByteArray> installedPlatformPlugins()
{
    // A plugin present in two folders is listed twice, which does not matter to callers that only
    // test for a name.
    QList<QByteArray> names;
    for (const QString &folder : platformPluginFolders()) {
        const QFileInfoList plugins = QDir(folder).entryInfoList({QStringLiteral("*.so")}, QDir::Files);
        for (const QFileInfo &plugin : plugins)
            names << pluginKeys(plugin.filePath());
    }
    return names;
}

bool waylandReachable(const QByteArray &display)
{
    // "wayland-0" with XDG_RUNTIME_DIR at "/run/user/1000" becomes "/run/user/1000/wayland-0"; an
    // absolute path is taken as it stands.
    const QByteArray path = display.startsWith('/') ? display : qgetenv("XDG_RUNTIME_DIR") + '/' + display;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // Equal length is refused as well, to keep the last byte of the zeroed array as the
    // terminator: with Linux's 108 bytes, a path may have 107.
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::copy(path.begin(), path.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Connecting, rather than looking for the file, tells a running compositor from a socket file
    // left by one that has ended.
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}
} // namespace

DisplayFacts displayFactsFromEnvironment()
{
    DisplayFacts facts;
    facts.requestedPlatform = qgetenv("QT_QPA_PLATFORM").trimmed();
    if (!facts.requestedPlatform.isEmpty() && !asksForX11(facts.requestedPlatform)) {
        // Only what the platforms asked for need.
        const QList<QByteArray> names = requestedPlatforms(facts.requestedPlatform);
        if (names.contains("xcb")) {
            facts.xDisplay = qgetenv("DISPLAY");
            facts.x = probeXDisplay(facts.xDisplay);
        }
        if (std::any_of(names.begin(), names.end(),
                        [](const QByteArray &name) { return name.startsWith("wayland"); })) {
            // Qt's own default where WAYLAND_DISPLAY is unset.
            facts.waylandDisplay = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? QByteArrayLiteral("wayland-0")
                                                                                  : qgetenv("WAYLAND_DISPLAY");
            facts.waylandReachable = waylandReachable(facts.waylandDisplay);
        }
        // One scan of the folders serves both plugin facts.
        facts.platformPlugins = installedPlatformPlugins();
        facts.waylandPluginInstalled = facts.platformPlugins.contains("wayland");
        return facts;
    }
    facts.xDisplay = qgetenv("DISPLAY");
    facts.x = probeXDisplay(facts.xDisplay);
    // choosePlatform() does not read the Wayland facts in these cases, so a normal start on X
    // looks at no plugin files.
    if (facts.x != XDisplayState::Unreachable || !facts.requestedPlatform.isEmpty())
        return facts;
    // No default name here: an empty one tells choosePlatform() that there is no Wayland session
    // to try.
    facts.waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    if (!facts.waylandDisplay.isEmpty()) {
        facts.waylandReachable = waylandReachable(facts.waylandDisplay);
        facts.waylandPluginInstalled = waylandPluginInstalled();
    }
    return facts;
}

void neutraliseQtScaling()
{
    for (const char *name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                             "QT_SCALE_FACTOR_ROUNDING_POLICY"})
        qunsetenv(name);
    // Removing the variables is not enough, as Qt 6 scales by default.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

// Must run before the application object is created, which is when Qt reads these variables. On
// false, QT_QPA_PLATFORM is left as it was.
bool prepareDisplay(const char *programPath)
{
    neutraliseQtScaling();
    const PlatformChoice choice = choosePlatform(displayFactsFromEnvironment());
    if (!choice.error.isEmpty()) {
        // "/usr/bin/quiz" is reported as "quiz".
        const char *slash = std::strrchr(programPath, '/');
        std::fprintf(stderr, "%s: %s\n", slash ? slash + 1 : programPath, qPrintable(choice.error));
        return false;
    }
    qputenv("QT_QPA_PLATFORM", choice.platform);
    return true;
}
