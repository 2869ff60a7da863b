"""Choices and checks in quick alternation on the real window, driven by xdotool.

Every line the result box gains must match the choices at the moment of its press.
"""
import random
import subprocess
import sys
import unittest

from sessions import XSession, main, wait_for, wait_steady
import design  # noqa: E402 (found through sessions)

BINARY = sys.argv.pop(1)
sys.argv.pop(1)
KEY = design.KEY
CHECK = design.CHECK_BUTTON
MEMO = design.centre(design.CONTROLS["memo1"])


def option(question, index):
    """Client coordinates of an option (both counted from 0)."""
    return design.on_text(design.option(question, index))


class Rapid(unittest.TestCase):
    def test_every_line_matches_the_choices_of_its_press(self):
        rnd = random.Random(2026)
        with XSession() as x:
            quiz = x.launch(BINARY)
            quiz.focus()
            # The clicks go where the controls stand once the window holds its place: read
            # before the window manager and the program are done with it, they would miss.
            _, (cx, cy, _, _) = wait_steady(lambda: (quiz.placed_holding_the_controls(), quiz.client_geometry()),
                                            lambda state: state[0], what="the window at its place")
            chosen = [-1] * 5
            expected = []
            for _ in range(25):
                moves = []
                for _ in range(rnd.randint(0, 4)):
                    q, i = rnd.randrange(5), rnd.randrange(4)
                    chosen[q] = i
                    px, py = option(q, i)
                    moves += ["mousemove", str(cx + px), str(cy + py), "click", "1"]
                moves += ["mousemove", str(cx + CHECK[0]), str(cy + CHECK[1]), "click", "1"]
                x.xdotool(*moves)
                expected.append(design.result_line(sum(c == k for c, k in zip(chosen, KEY))))
            # Read the result box back through the clipboard.
            x.xdotool("mousemove", str(cx + MEMO[0]), str(cy + MEMO[1]), "click", "1",
                      "key", "ctrl+a", "ctrl+c")

            def read_clipboard():
                r = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=x.env(),
                                   capture_output=True, text=True, timeout=10)
                return r.stdout if r.returncode == 0 else None

            def clipboard():
                text = read_clipboard()
                return text if text is not None and text.count("\n") >= len(expected) else None

            # A busy machine may take a while over 25 checks' clicks: the copy comes after them.
            text = wait_for(clipboard, timeout=90,
                            what=lambda: f"the result box's {len(expected)} lines on the clipboard, which holds "
                                         f"{read_clipboard()!r}")
            self.assertEqual(text.split("\n"), expected + [""])


if __name__ == "__main__":
    main()
