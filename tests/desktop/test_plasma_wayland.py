"""The quiz on KDE Plasma's compositor on Wayland (kwin_wayland) with Xwayland and Breeze
frames: KDE Plasma's default session from Plasma 6 (Debian 13) on. It runs on every release
that has kwin_wayland; the session skips it only where kwin_wayland cannot be started at all."""
import sys
import unittest

from sessions import KwinWaylandSession, OnXwaylandDesktop, main

BINARY = sys.argv.pop(1)
sys.argv.pop(1)


class OnKdePlasmaWayland(OnXwaylandDesktop, unittest.TestCase):
    session = KwinWaylandSession
    binary = BINARY


if __name__ == "__main__":
    main()
