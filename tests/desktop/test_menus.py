"""The result box's context menu from the keyboard, read through AT-SPI, and what closing it leaves.

Run inside `dbus-run-session`, as test_accessibility.py is: the quiz exposes itself on the
AT-SPI bus of that session. Qt's bridge does not list a menu among the application's
children; the menu is seen in the event it sends as it shows (object:state-changed:showing
from a popup menu), whose source holds the items.
"""
import subprocess
import sys
import time
import warnings

import pyatspi
from Xlib import X, display, error

from accessible import application, descendants, run_until
from sessions import SessionTestCase, main, wait_for
import design  # noqa: E402 (found through sessions)

warnings.filterwarnings("ignore", category=DeprecationWarning)

BINARY = sys.argv.pop(1)
WM_DELETE = sys.argv.pop(1)
CHECK_BUTTON = design.CHECK_BUTTON
RESULT_BOX = "Результаты проверки"
RESULT_LINE = design.result_line(0)
# Qt's own texts for a text box's menu, in its Russian translation. The undo item's wording
# differs between Qt's releases ("Отменить действие" in 6.4); it starts the same in all.
MENU_ITEMS = ("Вырезать", "Копировать", "Вставить", "Удалить", "Выделить всё")


def stays(predicate, seconds):
    """Whether `predicate` holds all through the next `seconds`, looked at every 50 ms."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not predicate():
            return False
        time.sleep(0.05)
    return predicate()


class MenuWatch:
    """The items of each popup menu the quiz shows, as AT-SPI tells them."""

    EVENT = "object:state-changed:showing"

    def __init__(self, pid):
        self.pid = pid
        self.shown = []
        pyatspi.Registry.registerEventListener(self._showing, self.EVENT)

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._showing, self.EVENT)

    def _showing(self, event):
        source = event.source
        if event.detail1 and source is not None and source.getRole() == pyatspi.ROLE_POPUP_MENU and \
                source.get_process_id() == self.pid:
            self.shown.append([item.name.split("\t")[0] for item in source
                               if item is not None and item.getRole() == pyatspi.ROLE_MENU_ITEM])


class Menus(SessionTestCase):
    binary = BINARY

    def setUp(self):
        self.xlib = display.Display(self.x.display)
        self.addCleanup(self.xlib.close)
        self.pid_atom = self.xlib.intern_atom("_NET_WM_PID")

    def start_accessible(self):
        quiz = self.start(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        app = application(quiz.proc.pid)
        (box,) = [n for n in descendants(app) if n.getRole() == pyatspi.ROLE_TEXT and n.name == RESULT_BOX]
        return quiz, box

    def popups(self, quiz):
        """The quiz's override-redirect windows on the screen: its open menus."""
        found = []
        for window in self.xlib.screen().root.query_tree().children:
            try:
                attributes = window.get_attributes()
                pid = window.get_full_property(self.pid_atom, X.AnyPropertyType)
            except error.BadWindow:  # gone since the tree was read
                continue
            if attributes.override_redirect and attributes.map_state == X.IsViewable and \
                    pid is not None and list(pid.value) == [quiz.proc.pid]:
                found.append(window.id)
        return found

    def exists(self, window):
        try:
            self.xlib.create_resource_object("window", window).get_attributes()
            return True
        except error.BadWindow:
            return False

    def focus_result_box(self, quiz, box):
        quiz.focus()  # "Закрыть" holds the focus; one step back from it, round the cycle, is the box
        quiz.key("shift+Tab")
        run_until(lambda: box.getState().contains(pyatspi.STATE_FOCUSED), what="the result box to take the focus")

    def open_menu(self, quiz, box, key):
        """Presses `key` in the result box; returns the menu's items and its window."""
        watch = MenuWatch(quiz.proc.pid)
        self.addCleanup(watch.close)
        self.focus_result_box(quiz, box)
        quiz.key(key)
        run_until(lambda: watch.shown, what=lambda: f"a menu after {key}; the quiz's popups: {self.popups(quiz)}")
        (window,) = wait_for(lambda: self.popups(quiz), what="the menu's window on the screen")
        return watch.shown[0], window

    def test_menu_keys_open_the_result_box_menu_in_russian(self):
        for key in ("shift+F10", "Menu"):
            with self.subTest(key=key):
                quiz, box = self.start_accessible()
                items, _ = self.open_menu(quiz, box, key)
                for item in MENU_ITEMS:
                    self.assertIn(item, items)
                self.assertTrue(any(item.startswith("Отменить") for item in items), items)
                quiz.key("Escape")
                wait_for(lambda: not self.popups(quiz), what="the menu to close")

    def test_closing_the_menu_leaves_the_quiz_working(self):
        quiz, box = self.start_accessible()
        _, window = self.open_menu(quiz, box, "Menu")
        quiz.key("Escape")
        wait_for(lambda: not self.exists(window), what="the menu's window to be destroyed")
        self.assertTrue(stays(lambda: quiz.alive() and quiz.mapped(), 2.0),
                        f"after the menu closed: running {quiz.alive()}, status {quiz.proc.returncode}")
        quiz.click(*CHECK_BUTTON)
        text = box.queryText()
        run_until(lambda: RESULT_LINE in text.getText(0, -1), what=lambda: f"the result line: {text.getText(0, -1)!r}")
        subprocess.run([WM_DELETE, quiz.window], env=self.x.env(), check=True)
        self.assertEqual(quiz.wait(), 0)


if __name__ == "__main__":
    main()
