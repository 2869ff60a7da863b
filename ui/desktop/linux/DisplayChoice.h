#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Which of Qt's platforms the quiz runs on, decided before Qt starts, so that a missing
// display is one clear line and exit status 1 instead of Qt's abort.

// What an X display offers, as far as the quiz cares.
enum class XDisplayState {
    Unreachable,  // no DISPLAY, or nothing answers there
    OnlyEightBit, // it answers, but no screen visual is deeper than 8 bits: Qt cannot paint there
    Usable,
    Silent, // a connection was started but nothing answered in time
};

struct DisplayFacts {
    QByteArray requestedPlatform; // QT_QPA_PLATFORM, empty when unset
    QByteArray xDisplay;          // DISPLAY
    XDisplayState x = XDisplayState::Unreachable;
    QByteArray waylandDisplay;         // WAYLAND_DISPLAY
    bool waylandReachable = false;     // a compositor listens on that socket
    QList<QByteArray> platformPlugins; // the names Qt's platform plugins answer to, where a choice needs them
};

struct PlatformChoice {
    QByteArray platform; // for QT_QPA_PLATFORM; empty with an error
    QString error;       // one line for stderr; empty when the quiz can start
};

// The quiz runs on X11 where an X display answers; where none does (none set, none there, or
// one that never answers) it falls back to Wayland, where a compositor and Qt's plugin for it
// are there. A platform asked for (QT_QPA_PLATFORM, a list tried in turn as Qt tries it) is
// looked at entry by entry: the first that can start is the one Qt gets, with its options:
// X11 with an X display that answers and can be drawn on, Wayland (any wayland-* entry) with a
// compositor and its own plugin, any other with its plugin. Where none can, the reasons are
// one line, as Qt would abort.
PlatformChoice choosePlatform(const DisplayFacts &facts);

// Asks the X server itself: connects, looks at the default screen's visuals, disconnects;
// Silent when that takes longer than timeoutMs.
XDisplayState probeXDisplay(const QByteArray &display, int timeoutMs = 5000);

// Gathers the facts from the environment, asking the X server, the compositor and Qt's
// plugin folders only where their answer counts.
DisplayFacts displayFactsFromEnvironment();

// The whole start-up choice: neutralises scaling, chooses the platform and sets it for Qt.
// Returns false after writing the reason to stderr when there is nothing to show a window on.
// The line starts with the program's file name.
bool prepareDisplay(const char *programPath);
