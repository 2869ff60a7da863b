"""A blind student's walk through the quiz with the real Orca, keyboard only.

Run inside `dbus-run-session`. Orca speaks through speech-dispatcher into a null sound
output; what it said is read from its debug log (see screenreader.py).
"""
import re
import sys
import unittest

from screenreader import ScreenReader
from sessions import XSession, main
import design  # noqa: E402 (found through sessions)

BINARY = sys.argv.pop(1)
sys.argv.pop(1)
CAPTIONS = [
    "Чем отличаются шины в настоящее время?",
    "Назначение шины НyреrТrаnsport",
    "Назначение шины PCI",
    "Назначение шины USB",
    "Шина Bluetooth",
]
SCORE = design.result_line(4)


class KeyboardWalkWithOrca(unittest.TestCase):
    def test_every_question_answered_and_every_score_heard(self):
        with XSession() as x, ScreenReader(x) as orca:
            quiz = x.launch(BINARY)
            quiz.focus()
            orca.hear("Закрыть")
            transcript = []

            def step(key, expected):
                quiz.key(key)
                said = orca.hear(expected)
                transcript.append((key, said))
                return " | ".join(said)

            # (key, what must be heard, caption entered or None, option heard, its state)
            walk = [
                ("Tab", "1 Скоростью", 0, "not selected"),
                ("space", "selected", None, None),
                ("Tab", "1 Обмен информации между всей системой", 1, "not selected"),
                ("Down", "2 Обмен информации между Мат.Платой и HDD", None, "selected"),
                ("Up", "1 Обмен информации между всей системой", None, "selected"),
                ("Tab", "1 Шина для ОЗУ", 2, "not selected"),
                ("space", "selected", None, None),
                ("Tab", "1 Подключение HDD", 3, "not selected"),
                ("Up", "4 Подключение съемных запоминающих устройтсв", None, "selected"),
                ("Tab", "1 Подключение удаленных устройств", 4, "not selected"),
                ("Down", "2 Сканирование системы компьютера", None, "selected"),
            ]
            for key, heard, caption, state in walk:
                with self.subTest(key=key, heard=heard):
                    said = step(key, heard)
                    spoken_captions = [c for c in CAPTIONS if c in said]
                    if caption is None:
                        # Moving inside a question: the option, its state and place only.
                        self.assertEqual(spoken_captions, [], said)
                    else:
                        self.assertEqual(spoken_captions, [CAPTIONS[caption]], said)
                        self.assertEqual(said.count(CAPTIONS[caption]), 1, said)
                    if state:
                        self.assertIn(f"{state} radio button", said)
                        self.assertRegex(said, r"Вариант [1-4] из 4")

            said = step("Tab", "Проверить")
            self.assertRegex(said, r"\b(push )?button\b")  # Orca 48 says "button"
            # Every press is heard, the same line twice as well, and the focus stays put.
            for key in ("space", "Return"):
                with self.subTest(press=key):
                    said = step(key, SCORE)
                    self.assertEqual(said.count(SCORE), 1, said)
            said = step("Tab", "Результаты проверки")
            self.assertEqual(quiz.session.run("xdotool", "getactivewindow").strip(), quiz.window)

            everything = " | ".join(" | ".join(s) for _, s in transcript)
            for caption in CAPTIONS:
                self.assertEqual(everything.count(caption), 1, f"{caption!r} in {transcript}")

    def test_orca_turned_on_over_the_open_quiz_says_where_the_focus_is(self):
        # What a student hears, without pressing a key, when Orca is turned on with the quiz
        # open and active: on a desktop whose accessibility bus runs already, and on a plain
        # window manager where Orca brings the bus up itself, so that the quiz's accessibility
        # comes up while Orca is still setting up its listening.
        for switched_on_first in (True, False):
            with self.subTest(switched_on_first=switched_on_first), XSession() as x:
                quiz = x.launch(BINARY)
                quiz.focus()
                with ScreenReader(x, switched_on_first=switched_on_first) as orca:
                    # Orca 48 finds the window itself and says it with its greeting.
                    orca.unmark()
                    said = orca.hear("Закрыть")
                    # The window by its name (Orca 43 and 48 add its role, later ones do not), and
                    # the focused button, each once.
                    self.assertEqual(len([u for u in said if re.fullmatch(r"Тест( frame)?\.?", u)]), 1, said)
                    self.assertEqual(len([u for u in said if "Закрыть" in u]), 1, said)


if __name__ == "__main__":
    main()
