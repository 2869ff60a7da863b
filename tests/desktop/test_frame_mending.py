"""How the frame watcher mends the window's size and place when the window manager changes
its mind after mapping, on a window manager the test plays itself (fake_wm)."""
import os
import subprocess
import sys
import unittest

from fake_wm import FakeWindowManager
from sessions import DESIGN_FRAME, XSession, main, wait_for, wait_steady

BINARY = sys.argv.pop(1)
sys.argv.pop(1)  # the close-request helper, which these tests need not
# A window placed as the quiz's, whose native window is made anew on request (one line).
RECREATED = os.path.join(os.path.dirname(BINARY), "tests", "recreated_window")
FRAME = (4, 4, 24, 4)  # left, right, top, bottom
LEFT, RIGHT, TOP, BOTTOM = FRAME
# The client in that frame at the designed place and outer size (at 96 dpi the controls fit).
WANTED_SIZE = (DESIGN_FRAME[2] - LEFT - RIGHT, DESIGN_FRAME[3] - TOP - BOTTOM)
ATTEMPTS = 3


class FrameMending(unittest.TestCase):
    def session(self, **window_manager):
        x = XSession(window_manager=False).__enter__()
        self.addCleanup(x.close)
        wm = FakeWindowManager(x.display, **window_manager).__enter__()
        self.addCleanup(wm.close)  # before the X server goes
        return x, wm

    def start(self, x):
        quiz = x.launch(BINARY, QT_LOGGING_RULES="quiz.frame.debug=true")
        self.addCleanup(lambda: quiz.alive() and (quiz.proc.kill(), quiz.wait()))
        return quiz

    @staticmethod
    def mended(client, wanted, log_path):
        """Waits until client() is `wanted`, and stays so: True; False where the watcher's time
        ran out first, which its log (log_path) says: on a loaded machine it can before the
        window manager has done what the test has it do, and the try proves nothing."""
        def gave_up():
            with open(log_path, errors="replace") as log:
                return "gave up" in log.read()
        if wait_for(lambda: "mended" if client() == wanted else "late" if gave_up() else None,
                    timeout=20, what=lambda: f"the client at {wanted}: {client()}") == "late":
            return False
        wait_steady(client, accept=lambda found: found == wanted, what=lambda: f"the client at {wanted}")
        return True

    def placed_in_the_frame(self, quiz, at=DESIGN_FRAME[:2]):
        """Whether the client comes to stand in FRAME whose outside is at `at` (by default the
        designed place), at the designed outer size (mended); where not, the quiz is ended."""
        wanted = (at[0] + LEFT, at[1] + TOP) + WANTED_SIZE
        if self.mended(quiz.client_geometry, wanted, quiz.log_path):
            return True
        quiz.proc.kill()
        quiz.wait()
        return False

    def test_size_given_back_after_mapping_is_corrected(self):
        x, wm = self.session(frame=FRAME, size_after_map=(300, 200))
        for _ in range(ATTEMPTS):
            quiz = self.start(x)
            self.assertIn(int(quiz.window, 0), wm.managed)
            if self.placed_in_the_frame(quiz):
                return
        self.fail(f"the frame watcher gave up before the window manager resized the window, {ATTEMPTS} times")

    def test_a_size_turned_down_is_asked_again(self):
        # A window manager that turns the size down answers with the geometry unchanged, in a
        # synthetic ConfigureNotify: that answer is taken, and the size asked again. It is also
        # all a fluxbox client sees of a request granted: Qt drops the real ConfigureNotify
        # that fluxbox's synthetic one follows.
        x, wm = self.session(frame=FRAME, size_after_map=(300, 200), refuse_resize_once=True)
        for _ in range(ATTEMPTS):
            turned_down = len(wm.turned_down)
            quiz = self.start(x)
            if self.placed_in_the_frame(quiz):
                # A request of the window's was turned down, and the watcher took the synthetic
                # answer in (ignored, the watcher would wait for an answer until it gave up).
                self.assertIn(int(quiz.window, 0), [w for w, _ in wm.turned_down[turned_down:]])
                with open(quiz.log_path, errors="replace") as log:
                    said = log.read()
                self.assertIn("configure notify synthetic", said)
                return
        self.fail(f"the frame watcher gave up before the window manager resized the window, {ATTEMPTS} times")

    def test_a_late_answer_does_not_put_the_window_back(self):
        # A busy window manager answers the request to move the window into its frame first
        # with the geometry unchanged, then grants it a second later. The size asked again in
        # between is asked where the window was to go, not where the server still has it: the
        # late grant is not undone.
        x, wm = self.session(frame=None, answer_late_once=True)
        for _ in range(ATTEMPTS):
            answered = len(wm.answered_late)
            quiz = self.start(x)
            wm.set_frame(quiz.window, FRAME)  # told after mapping: the client moves and shrinks
            if self.placed_in_the_frame(quiz):
                self.assertIn(int(quiz.window, 0), [w for w, _ in wm.answered_late[answered:]])
                return
        self.fail(f"the frame watcher gave up before the window manager answered, {ATTEMPTS} times")

    def test_a_stale_size_told_with_the_frame_is_not_sent_back(self):
        # At 120 dpi the window is created at its designed size and grows for its controls
        # before it is shown. A window manager that tells it the size it was created at and
        # its frame at once: moving the window into the frame must not ask for that size
        # again (a busy openbox granted such a request after the watcher was done).
        x = XSession(window_manager=False, dpi=120).__enter__()
        self.addCleanup(x.close)
        wm = FakeWindowManager(x.display, frame=FRAME).__enter__()
        self.addCleanup(wm.close)
        first = self.start(x)
        # Where it stands when the frame is told early, as a frame request is answered.
        wanted = wait_steady(first.client_geometry, what="the window placed in a frame told early")
        first.proc.kill()
        first.wait()
        wm.stale_configure = True
        # Whether Qt has taken the stale size in before it moves the window depends on how
        # the two events reach it: several windows, so that the fault shows at least once.
        for _ in range(4):
            wm.requests.clear()
            quiz = self.start(x)
            window = int(quiz.window, 0)
            created = wm.created[window]
            self.assertNotEqual(created, wanted[2:])  # else the size told is no stale one
            wait_steady(quiz.client_geometry, accept=lambda client: client == wanted, timeout=20,
                        what=lambda: f"the client at {wanted}: {quiz.placement()}")
            sizes = [(asked.get("width"), asked.get("height")) for w, asked in list(wm.requests) if w == window]
            self.assertNotIn(created, sizes, f"the window asked for the size it was created at: {sizes}")
            quiz.proc.kill()
            quiz.wait()

    def test_window_moved_before_the_frame_is_known_stays_where_moved(self):
        x, wm = self.session(frame=None)
        moved_to = (40, 60)
        for _ in range(ATTEMPTS):
            quiz = self.start(x)
            # No frame known: the client where the frame would stand.
            self.assertEqual(quiz.client_geometry(), DESIGN_FRAME)
            x.xdotool("windowmove", quiz.window, *map(str, moved_to))
            wait_for(lambda: quiz.client_geometry()[:2] == moved_to, what=lambda: f"the move: {quiz.placement()}")
            wm.set_frame(quiz.window, FRAME)
            # Where the user put it, the frame around it (the window manager does not move the
            # client: its frame is only told), at the size the frame needs.
            if self.placed_in_the_frame(quiz, at=(moved_to[0] - LEFT, moved_to[1] - TOP)):
                return
        self.fail(f"the frame watcher gave up before the window manager told the frame, {ATTEMPTS} times")

    def test_a_recreated_window_is_followed(self):
        # Qt makes a new native window where a window is destroyed and shown again: a frame
        # told for the new one is taken in, as it would have been for the first.
        x, wm = self.session(frame=None)
        for _ in range(ATTEMPTS):
            log_path = os.path.join(x.tmp, "recreated.log")
            with open(log_path, "wb") as log:
                program = subprocess.Popen([RECREATED], env=x.env(QT_LOGGING_RULES="quiz.frame.debug=true"),
                                           stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log,
                                           start_new_session=True)
            self.addCleanup(lambda p=program: p.poll() is None and (p.kill(), p.wait()))
            first = int(program.stdout.readline(), 0)
            wait_for(lambda: first in wm.managed, timeout=30, what="the first window mapped")
            program.stdin.write(b"again\n")
            program.stdin.flush()
            second = int(program.stdout.readline(), 0)
            self.assertNotEqual(second, first)
            wait_for(lambda: second in wm.managed, timeout=30, what="the new window mapped")
            wm.set_frame(hex(second), FRAME)
            wanted = (DESIGN_FRAME[0] + LEFT, DESIGN_FRAME[1] + TOP) + WANTED_SIZE
            if not self.mended(lambda: x.client_geometry(hex(second)), wanted, log_path):
                program.kill()
                program.wait()
                continue
            program.stdin.close()
            self.assertEqual(program.wait(10), 0)
            return
        self.fail(f"the new window's frame was not taken in before the frame watcher gave up, {ATTEMPTS} times")

    def test_a_window_never_mapped_is_let_go(self):
        # A window manager that never maps the window: the watcher lets go of it within its
        # bound (30 s from its making), instead of asking the server on each of its events for
        # good.
        x, wm = self.session(frame=FRAME, map_windows=False)
        log_path = os.path.join(x.tmp, "never-mapped.log")
        with open(log_path, "wb") as log:
            quiz = subprocess.Popen([BINARY], env=x.env(QT_LOGGING_RULES="quiz.frame.debug=true"), stdout=log,
                                    stderr=subprocess.STDOUT, start_new_session=True)
        self.addCleanup(lambda: quiz.poll() is None and (quiz.kill(), quiz.wait()))

        def said(words):
            with open(log_path, errors="replace") as f:
                return words in f.read()
        wait_for(lambda: wm.refused, timeout=60, what="the quiz to ask for its window to be mapped")
        wait_for(lambda: said("gave up: never mapped"), timeout=90, interval=0.5,
                 what=lambda: f"the watcher to let go; the quiz said: {open(log_path, errors='replace').read()}")
        self.assertIsNone(quiz.poll())
        quiz.terminate()
        self.assertEqual(quiz.wait(10), 0)


if __name__ == "__main__":
    main()
