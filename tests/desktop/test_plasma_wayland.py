"""The quiz on KDE Plasma's compositor on Wayland (kwin_wayland) with Xwayland and Breeze
frames: KDE Plasma's default session from Plasma 6 (Debian 13) on. It runs on every release
that has kwin_wayland; the session skips it only where kwin_wayland cannot be started at all."""
import signal
import sys
import unittest

from sessions import KwinWaylandSession, main, wait_for

BINARY = sys.argv.pop(1)
sys.argv.pop(1)


class OnKdePlasmaWayland(unittest.TestCase):
    def test_chooses_x11_and_stands_at_its_designed_place_holding_every_control(self):
        with KwinWaylandSession() as x:
            quiz = x.launch(BINARY, QT_QPA_PLATFORM=None)
            wait_for(quiz.placed_holding_the_controls,
                     what=lambda: f"the frame at its place, the client holding the controls: {quiz.placement()}")
            quiz.signal(signal.SIGTERM)
            self.assertEqual(quiz.wait(), 0)


if __name__ == "__main__":
    main()
