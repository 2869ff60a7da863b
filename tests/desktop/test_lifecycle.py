"""How the quiz window appears, hides and how the program ends, driven from outside."""
import signal
import subprocess
import sys
import time
import unittest

from xsession import SessionTestCase, wait_for

BINARY = sys.argv.pop(1)
WM_DELETE = sys.argv.pop(1)
CLOSE_BUTTON = (653, 28)  # middle of "Закрыть"


class Lifecycle(SessionTestCase):
    binary = BINARY

    def hide(self, quiz):
        quiz.click(*CLOSE_BUTTON)
        wait_for(lambda: not quiz.mapped(), what="the window to be unmapped")

    def test_window_appears_with_its_title_and_class(self):
        quiz = self.start()
        self.assertIn('"Тест"', quiz.xprop("_NET_WM_NAME"))
        self.assertIn('"interfaces-quiz", "interfaces-quiz"', quiz.xprop("WM_CLASS"))
        self.assertIn("WM_DELETE_WINDOW", quiz.xprop("WM_PROTOCOLS"))

    def test_close_button_hides_and_the_process_idles(self):
        quiz = self.start()
        self.hide(quiz)
        self.assertTrue(quiz.alive())
        client_list = self.x.xprop_root("_NET_CLIENT_LIST")
        self.assertNotIn(hex(int(quiz.window, 0))[2:], client_list.replace("0x", " "))
        before = quiz.cpu_ticks()
        time.sleep(3)
        self.assertLessEqual(quiz.cpu_ticks() - before, 1)  # at most one clock tick in 3 s
        self.assertTrue(quiz.alive())

    def test_frame_close_ends_with_status_0(self):
        quiz = self.start()
        quiz.focus()
        quiz.key("alt+F4")  # openbox's close binding: the frame asks the window to close
        try:
            status = quiz.wait(5)
        except subprocess.TimeoutExpired:
            # A still mapped window means the keystroke never reached openbox (seldom, on a
            # loaded machine); a window gone while the process lives would be the fault.
            self.assertTrue(quiz.mapped(), "the window closed but the process goes on")
            quiz.focus()
            quiz.key("alt+F4")
            status = quiz.wait()
        self.assertEqual(status, 0)

    def test_close_request_to_the_hidden_window_ends_with_status_0(self):
        quiz = self.start()
        self.hide(quiz)
        subprocess.run([WM_DELETE, quiz.window], env=self.x.env(), check=True)
        self.assertEqual(quiz.wait(), 0)

    def test_close_request_to_the_shown_window_ends_with_status_0(self):
        quiz = self.start()
        subprocess.run([WM_DELETE, quiz.window], env=self.x.env(), check=True)
        self.assertEqual(quiz.wait(), 0)

    def test_quit_signals_end_with_status_0(self):
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            for hidden in (False, True):
                with self.subTest(signal=number.name, hidden=hidden):
                    quiz = self.start()
                    if hidden:
                        self.hide(quiz)
                    quiz.signal(number)
                    self.assertEqual(quiz.wait(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
