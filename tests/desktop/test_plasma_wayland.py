"""The quiz on KDE Plasma's compositor on Wayland (kwin_wayland) with Xwayland and Breeze
frames: KDE Plasma's default session from Plasma 6 (Debian 13) on."""
import signal
import sys
import unittest

from sessions import KwinWaylandSession, can_start, main, wait_for

BINARY = sys.argv.pop(1)
sys.argv.pop(1)

# kwin_wayland carries a file capability (cap_sys_resource) that a sandbox without it
# cannot execute at all; where it can be started, it is tested, whatever the release.
STARTS, WHY_NOT = can_start("kwin_wayland", "--version")


@unittest.skipUnless(STARTS, WHY_NOT)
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
