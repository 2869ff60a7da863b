"""The desktops the tests run the quiz on, and the quiz run in them.

What the tests know of each window manager and compositor lives here: how it starts, and how
it is known ready. A window manager counts as ready only once it has framed a probe window
(frame_probe): one that has just announced itself on the root window may not manage a window
mapped yet (openbox never maps one mapped in that gap; fluxbox answers no frame request).

- XSession: a private X server (Xvfb) with one of the window managers of WINDOW_MANAGERS, or
  none at all.
- MutterSession: GNOME's compositor (mutter) as a headless Wayland display server with
  Xwayland, as Debian's default GNOME session runs: an X display and a Wayland socket at once.
- KwinWaylandSession: KDE Plasma's compositor on Wayland, headless, with Xwayland.
- WestonSession: weston's headless backend, a Wayland display and nothing else.

Every session starts its servers on display numbers and sockets of its own, in a private
runtime directory, and everything started here is stopped again when the session closes,
whatever the outcome.

The sessions live in modules by what they start: x_sessions (X servers and their window
managers), wayland_sessions (the Wayland compositors), atspi_bus (the accessibility bus),
processes (polling and the processes every session starts) and runner (how a test file runs);
this one names what the tests use.
"""
from processes import Managed, can_start, session_free_env, stop_group, wait_for, wait_steady
from runner import main
from wayland_sessions import KwinWaylandSession, MutterSession, OnXwaylandDesktop, WestonSession, XwaylandQuiz, \
    XwaylandSession
from x_sessions import DESIGN_FRAME, TITLE, WINDOW_MANAGERS, Quiz, SessionTestCase, XSession

__all__ = ["DESIGN_FRAME", "TITLE", "WINDOW_MANAGERS", "KwinWaylandSession", "Managed", "MutterSession",
           "OnXwaylandDesktop", "Quiz", "SessionTestCase", "WestonSession", "XSession", "XwaylandQuiz",
           "XwaylandSession", "can_start", "main", "session_free_env", "stop_group", "wait_for", "wait_steady"]
