"""The quiz through a real screen-reader client: AT-SPI read with Debian's pyatspi.

Run inside `dbus-run-session`: the session bus activates the AT-SPI bus (at-spi2-core), the
program on Xvfb exposes itself through Qt's bridge, and this test reads the tree, chooses
options and presses "Проверить" through accessibility actions, and reads the new line back.
"""
import sys
import unittest
import warnings

import pyatspi
from gi.repository import GLib

from accessible import application, descendants
from sessions import XSession, main
import design  # noqa: E402 (found through sessions)

warnings.filterwarnings("ignore", category=DeprecationWarning)

BINARY = sys.argv.pop(1)
sys.argv.pop(1)
QUESTIONS = [(caption, options[0]) for caption, options in design.QUESTIONS]  # each with its first option


def do_action(node, *names):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() in names:
            return action.doAction(i)
    raise AssertionError(f"no action {names} on {node.name!r}: "
                         f"{[action.getName(i) for i in range(action.nActions)]}")


class Accessibility(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.x = XSession().__enter__()
        cls.addClassCleanup(cls.x.close)
        cls.quiz = cls.x.launch(BINARY, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        cls.app = application(cls.quiz.proc.pid)
        cls.nodes = list(descendants(cls.app))

    def find(self, role, name=None):
        found = [n for n in self.nodes if n.getRole() == role and (name is None or n.name == name)]
        self.assertTrue(found, f"no {pyatspi.Role(role)} named {name!r}")
        return found

    def test_window_texts_and_buttons_have_roles_and_names(self):
        window = self.app[0]
        self.assertEqual(window.name, "Тест")
        self.assertIn(window.getRole(), (pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW))
        for text in ("ИНТЕРФЕСЫ", 'Тест по дициплине "Информатика"', "Разработчик Тарлин Н."):
            self.find(pyatspi.ROLE_LABEL, text)
        for button in ("Закрыть", "Проверить"):
            self.find(pyatspi.ROLE_PUSH_BUTTON, button)

    def test_groups_hold_their_options_in_order(self):
        for caption, first in QUESTIONS:
            with self.subTest(caption):
                group = self.find(pyatspi.ROLE_FORM, caption)[0]
                radios = [c for c in group if c.getRole() == pyatspi.ROLE_RADIO_BUTTON]
                self.assertEqual(len(radios), 4)
                self.assertEqual(radios[0].name, first)
                self.assertEqual([r.getIndexInParent() for r in radios], sorted(r.getIndexInParent() for r in radios))
                self.assertEqual(radios[2].description, "Вариант 3 из 4")

    def test_result_box_is_named_multiline_editable_text(self):
        memo = self.find(pyatspi.ROLE_TEXT, "Результаты проверки")[0]
        states = memo.getState()
        self.assertTrue(states.contains(pyatspi.STATE_MULTI_LINE))
        self.assertTrue(states.contains(pyatspi.STATE_EDITABLE))

    def test_picture_stays_out_of_the_way(self):
        picture = self.find(pyatspi.ROLE_IMAGE)
        self.assertEqual(len(picture), 1)
        self.assertEqual(picture[0].name, "")
        self.assertFalse(picture[0].getState().contains(pyatspi.STATE_VISIBLE))
        self.assertFalse(picture[0].getState().contains(pyatspi.STATE_FOCUSABLE))

    def test_choose_and_check_through_actions_with_events(self):
        radios = self.find(pyatspi.ROLE_RADIO_BUTTON)
        self.assertEqual(len(radios), 20)
        self.assertFalse(any(r.getState().contains(pyatspi.STATE_CHECKED) for r in radios))
        events = []

        def listener(e):
            events.append((e.type, e.source.name if e.source else None, e.any_data))
            # Stop as soon as the result line has been reported; the timeout below is a bound.
            if e.type == "object:text-changed:insert" and "из 5-и вопросов" in str(e.any_data):
                GLib.timeout_add(200, pyatspi.Registry.stop)

        kinds = ("object:text-changed:insert", "object:state-changed:checked", "object:state-changed:focused")
        pyatspi.Registry.registerEventListener(listener, *kinds)

        failures = []

        def drive():
            try:
                act()
            except Exception as e:  # reported after the loop
                failures.append(e)
            GLib.timeout_add(10000, pyatspi.Registry.stop)
            return False

        def act():
            for caption, _ in QUESTIONS[:2]:
                group = self.find(pyatspi.ROLE_FORM, caption)[0]
                do_action([c for c in group if c.getRole() == pyatspi.ROLE_RADIO_BUTTON][0], "press", "toggle", "click")
            usb = self.find(pyatspi.ROLE_FORM, QUESTIONS[3][0])[0]
            do_action([c for c in usb if c.getRole() == pyatspi.ROLE_RADIO_BUTTON][3], "press", "toggle", "click")
            check = self.find(pyatspi.ROLE_PUSH_BUTTON, "Проверить")[0]
            check.queryComponent().grabFocus()
            do_action(check, "press", "click")

        GLib.idle_add(drive)
        pyatspi.Registry.start()
        pyatspi.Registry.deregisterEventListener(listener, *kinds)
        if failures:
            raise failures[0]

        memo = self.find(pyatspi.ROLE_TEXT, "Результаты проверки")[0]
        text = memo.queryText()
        self.assertEqual(text.getText(0, -1), design.result_line(3) + "\n")
        types = {e[0] for e in events}
        self.assertIn("object:text-changed:insert", types)
        self.assertTrue(any(t.startswith("object:state-changed:checked") for t in types), types)
        self.assertTrue(any(t.startswith("object:state-changed:focused") and name == "Проверить"
                            for t, name, _ in events), events)
        inserted = [d for t, _, d in events if t == "object:text-changed:insert"]
        self.assertIn(design.result_line(3), "".join(str(d) for d in inserted))


if __name__ == "__main__":
    main()
