"""The real binary under Valgrind memcheck: a start, a few checks, a frame close.

No invalid reads or writes, no use of uninitialised values and no definitely lost bytes;
tests/valgrind.supp lists the few reports of outside libraries that are not the program's.
"""
import os
import subprocess
import sys
import unittest

from sessions import XSession, main, wait_for
import design  # noqa: E402 (found through sessions)

BINARY = sys.argv.pop(1)
WM_DELETE = sys.argv.pop(1)
SUPPRESSIONS = os.path.join(os.path.dirname(__file__), "..", "valgrind.supp")


class Memcheck(unittest.TestCase):
    def test_start_checks_and_close_are_clean(self):
        with XSession() as x:
            log = os.path.join(x.tmp, "memcheck.log")
            proc = subprocess.Popen(
                ["valgrind", "--tool=memcheck", "--leak-check=full", "--errors-for-leak-kinds=definite",
                 "--show-leak-kinds=definite", "--error-exitcode=99", "--child-silent-after-fork=yes",
                 f"--suppressions={SUPPRESSIONS}", f"--log-file={log}", BINARY],
                env=x.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            x.procs.append(proc)

            def window():
                out = subprocess.run(["xdotool", "search", "--all", "--pid", str(proc.pid), "--name", "^Тест$"],
                                     env=x.env(), capture_output=True, text=True).stdout.split()
                return out[0] if out else None

            wid = wait_for(window, timeout=180, interval=0.5, what="the window under valgrind")
            wait_for(lambda: "IsViewable" in x.run("xwininfo", "-id", wid), timeout=60, what="mapping")
            cx, cy, _, _ = x.client_geometry(wid)
            # Choose an option of question 1 and press "Проверить" three times.
            x.xdotool("mousemove", str(cx + 210), str(cy + 105), "click", "1", "sleep", "0.5",
                      "mousemove", str(cx + 356), str(cy + 692), "click", "1", "sleep", "0.5",
                      "click", "1", "sleep", "0.5", "click", "1", "sleep", "1",
                      "mousemove", str(cx + 560), str(cy + 692), "click", "1", "sleep", "0.5",
                      "key", "ctrl+a", "ctrl+c")

            def clipboard():
                r = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=x.env(),
                                   capture_output=True, text=True, timeout=30)
                return r.stdout if r.returncode == 0 and r.stdout else None

            line = design.result_line(1) + "\n"
            self.assertEqual(wait_for(clipboard, timeout=60, interval=0.5, what="the result box"), line * 3)
            subprocess.run([WM_DELETE, wid], env=x.env(), check=True)
            status = proc.wait(180)
            with open(log) as f:
                report = f.read()
            self.assertEqual(status, 0, report[-4000:])
            self.assertRegex(report, r"ERROR SUMMARY: 0 errors")
            self.assertNotRegex(report, r"definitely lost: [1-9]")


if __name__ == "__main__":
    main()
