"""How the quiz window appears, hides and how the program ends, driven from outside."""
import os
import re
import signal
import subprocess
import sys
import time

from sessions import DESIGN_FRAME, TITLE, SessionTestCase, XSession, main, wait_for, wait_steady
import design  # noqa: E402 (found through sessions)

BINARY = sys.argv.pop(1)
WM_DELETE = sys.argv.pop(1)
CLOSE_BUTTON = design.CLOSE_BUTTON
CHECK_BUTTON = design.CHECK_BUTTON
REPEAT_AFTER = 0.5  # seconds after the first quit signal from which another one ends the process at once
# Qt's variables for its own scaling, each with a value that would scale the window if Qt took it.
QT_SCALING = {
    "QT_SCALE_FACTOR": "2",
    "QT_SCREEN_SCALE_FACTORS": "2",
    "QT_AUTO_SCREEN_SCALE_FACTOR": "1",
    "QT_ENABLE_HIGHDPI_SCALING": "1",
    "QT_SCALE_FACTOR_ROUNDING_POLICY": "PassThrough",
}


def run_without_window(env, timeout=60):
    """Runs the quiz where it cannot show its window; returns (status, stderr lines). The
    bound is for a machine kept busy by other builds: one such start took over 20 s."""
    done = subprocess.run([BINARY], env=env, capture_output=True, text=True, timeout=timeout)
    return done.returncode, done.stderr.splitlines()


def settled_geometry(quiz):
    """The client's and the frame's rectangles once the window manager and the frame watcher
    are done with them."""
    return wait_steady(lambda: (quiz.client_geometry(), quiz.frame_geometry()), what="the window's geometry")


def has_socket(pid):
    """Whether the process holds a socket; its files come and go while it starts."""
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            if os.readlink(f"/proc/{pid}/fd/{fd}").startswith("socket:"):
                return True
        except FileNotFoundError:  # closed between the listing and the look
            pass
    return False


def broken_display_leaks(folder):
    """In the sanitizer build, LeakSanitizer's suppressions with those of the one exit path where
    Qt ends the process itself, on a broken X connection (tests/lsan-broken-display.supp)."""
    options = os.environ.get("LSAN_OPTIONS", "")
    found = re.search(r"(?:^|:)suppressions=([^:]+)", options)
    if not found:
        return {}
    combined = os.path.join(folder, "lsan-broken-display.supp")
    with open(combined, "w") as out:
        for name in (found[1], os.path.join(os.path.dirname(found[1]), "lsan-broken-display.supp")):
            with open(name) as part:
                out.write(part.read())
    return {"LSAN_OPTIONS": options.replace(f"suppressions={found[1]}", f"suppressions={combined}")}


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

    def test_close_button_hides_and_the_process_sleeps(self):
        quiz = self.start()
        self.hide(quiz)
        self.assertTrue(quiz.alive())
        client_list = self.x.xprop_root("_NET_CLIENT_LIST")
        self.assertNotIn(hex(int(quiz.window, 0))[2:], client_list.replace("0x", " "))
        # Once it has taken in what hiding brought (the window manager's answers), nothing
        # wakes it: no timer left from the start (the frame watcher's time limit among them,
        # due 10 s after the mapping, within the count's time) and none of its own.
        quiz.wait_quiet(1.0)
        before = quiz.wake_ups()
        time.sleep(10)
        self.assertEqual(quiz.wake_ups() - before, 0, "wake-ups in 10 s hidden")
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

    def test_pkill_by_its_name_ends_a_hidden_copy_with_status_0(self):
        # As a teacher ends the copies «Закрыть» left running: by the process name, which is
        # the program's whole file name (15 characters, just within the kernel's limit). Only
        # this test's own copy is asked for.
        quiz = self.start()
        self.hide(quiz)
        subprocess.run(["pkill", "-x", "-P", str(os.getpid()), "interfaces-quiz"], check=True)
        self.assertEqual(quiz.wait(), 0)

    def test_close_request_to_the_shown_window_ends_with_status_0(self):
        quiz = self.start()
        subprocess.run([WM_DELETE, quiz.window], env=self.x.env(), check=True)
        self.assertEqual(quiz.wait(), 0)

    def test_window_destroyed_from_outside_ends_with_status_0(self):
        for hidden in (False, True):
            with self.subTest(hidden=hidden):
                quiz = self.start()
                if hidden:
                    self.hide(quiz)
                # XDestroyWindow from another client, as `xdotool windowclose` does.
                self.x.xdotool("windowclose", quiz.window)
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

    def test_without_a_display_one_line_and_status_1(self):
        base = self.x.env()
        cases = [  # what: (environment changes, what the line names)
            ("dead display", dict(DISPLAY=":987"), ":987"),
            ("dead display, X11 asked for", dict(DISPLAY=":987", QT_QPA_PLATFORM="xcb"), ":987"),
            ("no display at all", dict(DISPLAY=None), "DISPLAY is not set"),
            ("dead display, a Wayland socket nobody answers on",
             dict(DISPLAY=":987", WAYLAND_DISPLAY="no-compositor-here"), "no-compositor-here"),
        ]
        for what, changes, named in cases:
            with self.subTest(what):
                env = dict(base, QT_QPA_PLATFORM=None)
                env.update(changes)
                status, lines = run_without_window({k: v for k, v in env.items() if v is not None})
                self.assertEqual(status, 1)  # not 134, the abort Qt ends with
                self.assertEqual(len(lines), 1, lines)
                self.assertIn(named, lines[0])
                self.assertIn("DISPLAY", lines[0])  # what to do about it

    def test_an_eight_bit_screen_gives_one_line_and_status_1(self):
        with XSession(window_manager=False, depth=8, size=(1600, 1200)) as x8:
            for asked in (None, "xcb"):
                with self.subTest(QT_QPA_PLATFORM=asked):
                    status, lines = run_without_window(x8.env(QT_QPA_PLATFORM=asked))
                    self.assertEqual(status, 1)
                    self.assertEqual(len(lines), 1, lines)
                    self.assertIn("8 bits", lines[0])
                    self.assertIn(x8.display, lines[0])
                    # Before any window was made.
                    self.assertIn(" 0 children.", x8.run("xwininfo", "-root", "-children"))

    def test_chooses_x11_without_a_word_where_wayland_is_named_too(self):
        quiz = self.start(QT_QPA_PLATFORM=None, WAYLAND_DISPLAY="wayland-0", XDG_SESSION_TYPE="wayland")
        self.assertEqual(quiz.frame_geometry(), DESIGN_FRAME)
        quiz.signal(signal.SIGTERM)
        self.assertEqual(quiz.wait(), 0)
        with open(quiz.log_path) as log:
            self.assertEqual(log.read(), "")

    def stopped_x_server(self):
        """An X server that accepts connections and never answers: a stopped Xvfb."""
        x = XSession(window_manager=False).__enter__()
        self.addCleanup(x.close)
        xvfb = x.procs[0]
        os.kill(xvfb.pid, signal.SIGSTOP)
        self.addCleanup(lambda: xvfb.poll() is None and os.kill(xvfb.pid, signal.SIGCONT))
        return x

    def test_a_display_that_never_answers_gives_one_line_and_status_1(self):
        x = self.stopped_x_server()
        started = time.monotonic()
        status, lines = run_without_window(x.env(QT_QPA_PLATFORM=None))
        self.assertEqual(status, 1)
        self.assertEqual(len(lines), 1, lines)
        self.assertIn(f"X display {x.display} does not answer", lines[0])
        self.assertLess(time.monotonic() - started, 20)  # bounded, not the kernel's TCP timeout

    def test_first_quit_signal_ends_a_start_that_hangs_before_the_event_loop(self):
        x = self.stopped_x_server()
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=number.name):
                quiz = subprocess.Popen([BINARY], env=x.env(QT_QPA_PLATFORM=None),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                self.addCleanup(lambda q=quiz: q.poll() is None and (q.kill(), q.wait()))
                # Connected and waiting for the stopped server's answer.
                wait_for(lambda: has_socket(quiz.pid), what="the quiz to connect to the X server")
                quiz.send_signal(number)
                self.assertEqual(quiz.wait(3), -number)  # at once, as the default action would

    def test_a_quit_signal_ignored_by_the_starter_stays_ignored(self):
        starts = {  # the signal: how a teacher's terminal leaves it ignored
            # A shell's background job (`interfaces-quiz &`) has SIGINT ignored.
            signal.SIGINT: lambda: self.start(preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_IGN)),
            # nohup ignores SIGHUP, then runs the program in its own place.
            signal.SIGHUP: lambda: self.x.launch("nohup", BINARY),
        }
        for number, start in starts.items():
            with self.subTest(signal=number.name):
                quiz = start()
                self.addCleanup(lambda q=quiz: q.alive() and (q.proc.kill(), q.wait()))
                quiz.signal(number)
                time.sleep(REPEAT_AFTER + 1)
                quiz.signal(number)  # a repeat must not end it either
                time.sleep(1)
                self.assertTrue(quiz.alive())
                self.assertTrue(quiz.mapped())
                quiz.signal(signal.SIGTERM)
                self.assertEqual(quiz.wait(), 0)

    def test_a_further_quit_signal_ends_a_program_held_up_at_once(self):
        # The first signal asks the event loop to end the program; an X server that stopped
        # answering holds the program up in its ending. Another signal half a second or more
        # later ends it at once, by the signal, as its default action would.
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=number.name), XSession(window_manager=False) as x:
                quiz = x.launch(BINARY)
                xvfb = x.procs[0]
                os.kill(xvfb.pid, signal.SIGSTOP)
                try:
                    quiz.signal(number)
                    time.sleep(REPEAT_AFTER + 1)
                    self.assertTrue(quiz.alive(), "the first signal ended it: nothing held it up")
                    quiz.signal(number)
                    self.assertEqual(quiz.proc.wait(10), -number)
                finally:
                    os.kill(xvfb.pid, signal.SIGCONT)

    def test_writes_no_file(self):
        # Every call of the program's that could make or change a file, as strace sees it, in a
        # run with a check and «Закрыть», ended as a teacher ends it; and its home stays empty.
        home = os.path.join(self.x.tmp, "home")
        os.mkdir(home)
        trace = os.path.join(self.x.tmp, "file-calls")
        calls = ("open,openat,openat2,creat,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat,rmdir,"
                 "truncate,link,linkat,symlink,symlinkat,mknod,mknodat")
        tracer = subprocess.Popen(["strace", "-f", "-qq", "-o", trace, "-e", f"trace={calls}",
                                   "-e", "status=successful", BINARY],
                                  # LeakSanitizer cannot work under a tracer: the sanitizer build's check
                                  # of leaks is the other tests'.
                                  env=self.x.env(HOME=home, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") +
                                                 ":detect_leaks=0"),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: tracer.poll() is None and (tracer.kill(), tracer.wait()))

        def window():
            found = self.x.run("xdotool", "search", "--name", f"^{TITLE}$", check=False).split()
            if tracer.poll() is not None:
                raise AssertionError(f"the quiz under strace ended with {tracer.returncode}")
            return found[0] if found else None
        shown = wait_for(window, timeout=60, what="the quiz window")
        wait_for(lambda: "IsViewable" in self.x.run("xwininfo", "-id", shown), timeout=30, what="the window mapped")
        self.x.xdotool("mousemove", "--window", shown, *map(str, CHECK_BUTTON), "click", "1")
        self.x.xdotool("mousemove", "--window", shown, *map(str, CLOSE_BUTTON), "click", "1")
        wait_for(lambda: "IsUnMapped" in self.x.run("xwininfo", "-id", shown), what="the window hidden")
        (quiz,) = subprocess.run(["pgrep", "-P", str(tracer.pid)], capture_output=True, text=True).stdout.split()
        os.kill(int(quiz), signal.SIGTERM)
        self.assertEqual(tracer.wait(30), 0)
        with open(trace) as f:
            lines = f.read().splitlines()
        self.assertTrue(any("openat(" in line for line in lines), "strace saw no file call at all")
        # Reading is all it does; a device (/dev/null for a child's output) is no file.
        reads = re.compile(r'open(at)?\((AT_FDCWD, )?"[^"]*", O_RDONLY[|A-Z_]*\)')
        devices = re.compile(r'open(at)?\((AT_FDCWD, )?"/dev/')
        written = [line for line in lines if "(" in line and not reads.search(line) and not devices.search(line)]
        self.assertEqual(written, [])
        self.assertEqual(os.listdir(home), [])

    def test_a_burst_of_quit_signals_ends_with_status_0(self):
        for run in range(5):
            with self.subTest(run=run):
                quiz = self.start()
                for _ in range(100):
                    try:
                        quiz.signal(signal.SIGTERM)
                    except ProcessLookupError:
                        break
                self.assertEqual(quiz.wait(), 0)

    def test_qt_options_on_the_command_line_have_no_effect(self):
        sheet = os.path.join(self.x.tmp, "red.qss")
        with open(sheet, "w") as f:
            f.write("* { background-color: #ff0000; color: #ff0000; }")
        quiz = self.start("-reverse", "-qwindowgeometry", "300x200+10+10", "-qwindowtitle", "Другое",
                          "-stylesheet", sheet, "-platform", "offscreen")
        self.assertIn('"Тест"', quiz.xprop("_NET_WM_NAME"))
        self.assertEqual(quiz.frame_geometry(), DESIGN_FRAME)
        x, y, w, h = quiz.client_geometry()
        client = self.x.screenshot().crop(x, y, w, h)
        red = sum(1 for i in range(0, len(client.raw), 3) if client.raw[i:i + 3] == b"\xff\x00\x00")
        self.assertEqual(red, 0)
        self.hide(quiz)  # "Закрыть" stands where the design puts it, not mirrored

    def test_qt_scaling_variables_scale_nothing(self):
        # At 120 dpi, where each of them would have Qt scale the window (by 1.25 where it only
        # switches Qt's scaling on) on top of the quiz's own density scaling. What the window
        # is without Qt's scaling is what it is with Qt's own switch off; Qt's default is on.
        with XSession(dpi=120) as x:
            unscaled = x.launch(BINARY, QT_ENABLE_HIGHDPI_SCALING="0")
            expected = settled_geometry(unscaled)
            unscaled.signal(signal.SIGTERM)
            self.assertEqual(unscaled.wait(), 0)
            for variable, value in [(None, None), *QT_SCALING.items()]:
                with self.subTest(variable=variable):
                    quiz = x.launch(BINARY, **({variable: value} if variable else {}))
                    self.assertEqual(settled_geometry(quiz), expected)
                    quiz.signal(signal.SIGTERM)
                    self.assertEqual(quiz.wait(), 0)
                    with open(quiz.log_path) as log:
                        self.assertEqual(log.read(), "")  # nor a word from Qt about the variable

    def test_qt_font_dpi_counts_as_the_screen_density(self):
        # QT_FONT_DPI is the density Qt reports for the screen, as Xft.dpi is: the layout
        # follows it as it follows a session's.
        with XSession(dpi=120) as x120:
            expected = settled_geometry(x120.launch(BINARY))[0]
        plain = self.start()
        self.assertNotEqual(settled_geometry(plain)[0], expected)  # else the comparison below shows nothing
        quiz = self.start(QT_FONT_DPI="120")
        self.assertEqual(settled_geometry(quiz)[0], expected)

    def test_a_platform_that_cannot_start_gives_one_line_and_status_1(self):
        program = os.path.basename(BINARY)
        cases = [  # what: the platform asked for, where the X display answers
            ("Wayland without a compositor", "wayland"),
            ("a platform without its plugin", "nosuchplatform"),
        ]
        for what, platform in cases:
            with self.subTest(what):
                status, lines = run_without_window(self.x.env(QT_QPA_PLATFORM=platform, WAYLAND_DISPLAY=None))
                self.assertEqual(status, 1)  # not 134, the abort Qt ends with
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith(f"{program}: "), lines)
                self.assertIn(platform, lines[0])

    def test_x_server_gone_ends_with_qts_message_and_status_1(self):
        # What Qt does when the X connection breaks, whatever the window shows: it writes its
        # line ("The X11 connection broke (error 1). Did the X11 server die?" from Qt 6.4, or
        # "The X11 connection broke: I/O error (code 1)") and ends the process with status 1,
        # before any code of the quiz could run. Where the X library's own connection sees
        # the break first (seen under load), its fatal-error handler adds its own: two lines
        # ("XIO:  fatal IO error …", "… requests … known processed"), or, where the server hung
        # up cleanly, one ("X connection to :N broken (explicit kill or server shutdown).").
        env = broken_display_leaks(self.x.tmp)
        for hidden in (False, True):
            with self.subTest(hidden=hidden), XSession() as x:  # a server of its own, to stop
                quiz = x.launch(BINARY, **env)
                if hidden:
                    self.hide(quiz)
                xvfb = x.procs[0]
                xvfb.terminate()
                xvfb.wait(10)
                self.assertEqual(quiz.wait(10), 1)
                with open(quiz.log_path, errors="replace") as log:
                    lines = log.read().splitlines()
                self.assertTrue(lines and lines[0].startswith("The X11 connection broke"), lines)
                xlib = lines[1:]
                self.assertTrue(xlib == []
                                or (len(xlib) == 2 and xlib[0].startswith("XIO:  fatal IO error")
                                    and "requests" in xlib[1])
                                or (len(xlib) == 1 and re.fullmatch(r"X connection to \S+ broken \(explicit kill or "
                                                                    r"server shutdown\)\.", xlib[0])), lines)

if __name__ == "__main__":
    main()
