"""The Orca screen reader, speaking through speech-dispatcher into libao's null output.

Runs inside the test's own D-Bus session (`dbus-run-session`), on an XSession's display and
with its private HOME, so that nothing of the machine's own desktop is read or changed. What
Orca said is read back from its debug log: each utterance is one "SPEECH DISPATCHER:
Speaking '<speak>…</speak>'" line.
"""
import os
import re
import shutil
import subprocess
import threading
import time
import tty

from sessions import Managed, wait_for

SPOKEN = re.compile(r"SPEECH DISPATCHER: Speaking '<speak>(.*?)</speak>'")
MARK = re.compile(r"<mark [^>]*/>")


def plain(ssml):
    text = MARK.sub("", ssml)
    for entity, char in (("&lt;", "<"), ("&gt;", ">"), ("&amp;", "&")):
        text = text.replace(entity, char)
    return text.strip()


class ScreenReader(Managed):
    """`switched_on_first`: the desktop's accessibility switch is turned on before Orca starts,
    as a desktop whose accessibility bus runs already does; without it Orca starts first and
    brings the bus up itself, turning accessibility on as it does so, as on a plain window
    manager (the desktop's switch is set once Orca speaks, for the record)."""

    def __init__(self, session, switched_on_first=True):
        self.x = session
        self.switched_on_first = switched_on_first
        self.home = session.tmp
        self.log_path = os.path.join(self.home, "orca-debug.log")
        self.proc = None
        self._read = 0

    def env(self):
        # Orca's refusal to run beside another Orca asks `pgrep -u <uid> -x orca`: per user,
        # not per session. This Orca lives in a session bus of its own, so another one of
        # the same user (a developer's desktop, a parallel run) cannot disturb it.
        return self.x.env(PATH=f"{self.shims}:{os.environ.get('PATH', '/usr/bin:/bin')}",
                          XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                          XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                          XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                          LANG="C.UTF-8", GTK_A11Y="atspi", NO_AT_BRIDGE="0")

    def start(self):
        self.shims = os.path.join(self.home, "shims")
        os.makedirs(self.shims, exist_ok=True)
        with open(os.path.join(self.shims, "pgrep"), "w") as f:
            f.write("#!/bin/sh\nexit 1\n")
        os.chmod(os.path.join(self.shims, "pgrep"), 0o755)

        # speech-dispatcher with the espeak-ng module, its sound going to libao's null driver.
        with open(os.path.join(self.home, ".libao"), "w") as f:
            f.write("default_driver=null\n")
        conf_dir = os.path.join(self.home, ".config", "speech-dispatcher")
        shutil.copytree("/etc/speech-dispatcher", conf_dir, dirs_exist_ok=True)
        conf = os.path.join(conf_dir, "speechd.conf")
        with open(conf) as f:
            text = f.read()
        text = re.sub(r'(?m)^#?\s*AudioOutputMethod .*$', 'AudioOutputMethod "libao"', text)
        text = re.sub(r'(?m)^#?\s*DefaultModule .*$', 'DefaultModule espeak-ng', text)
        text = re.sub(r'(?m)^#?\s*DisableAutoSpawn.*$', '', text)
        with open(conf, "w") as f:
            f.write(text + '\nAudioOutputMethod "libao"\nDefaultModule espeak-ng\n')

        env = self.env()
        if self.switched_on_first:
            self.switch_on()
        # Orca writes its debug log without flushing; to a terminal Python writes it line by
        # line, so the log goes to a pseudo-terminal that a thread copies into the file.
        master, slave = os.openpty()
        tty.setraw(slave)
        self._pty_name = os.ttyname(slave)
        self._lines = []
        self._reader = threading.Thread(target=self._copy, args=(master,), daemon=True)
        self._reader.start()
        self._slave = slave
        self.log = open(os.path.join(self.home, "orca.out"), "wb")
        self.proc = subprocess.Popen(["orca", "--debug-file", self._pty_name, "--disable", "braille"],
                                     env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                     start_new_session=True)
        wait_for(lambda: self.proc.poll() is None and self.started(),
                 timeout=60, interval=0.2, what="Orca to start")
        # Orca greets with "Screen reader on": from then on it speaks.
        wait_for(lambda: self.spoken_all(), timeout=60, interval=0.2, what="Orca's first words")
        self.mark()
        if not self.switched_on_first:
            self.switch_on()

    def switch_on(self):
        """The desktop's screen-reader switch, as a desktop sets it when Orca is turned on,
        and the accessibility bus's own, which toolkits read to bring their accessibility up:
        ScreenReaderEnabled up to at-spi2-core 2.58; 2.62 keeps IsEnabled alone, which the
        toolkits read as well."""
        subprocess.run(["gsettings", "set", "org.gnome.desktop.a11y.applications",
                        "screen-reader-enabled", "true"], env=self.env(), check=True, timeout=30)
        status = ["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                  "--method"]
        known = subprocess.run(status + ["org.freedesktop.DBus.Properties.GetAll", "org.a11y.Status"],
                               env=self.env(), check=True, timeout=30, capture_output=True, text=True).stdout
        name = "ScreenReaderEnabled" if "'ScreenReaderEnabled'" in known else "IsEnabled"
        subprocess.run(status + ["org.freedesktop.DBus.Properties.Set", "org.a11y.Status", name, "<true>"],
                       env=self.env(), check=True, timeout=30, capture_output=True)

    def close(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        # speech-dispatcher was spawned for this session; it ends with it.
        subprocess.run(["pkill", "-f", f"speech-dispatcher.*{re.escape(self.home)}"], check=False)
        if getattr(self, "log", None):
            self.log.close()

    def _copy(self, master):
        with open(self.log_path, "wb") as out:
            while True:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    return
                if not data:
                    return
                out.write(data)
                out.flush()
                self._lines.append(data)

    def started(self):
        # Orca 43 says it has set up AT-SPI; Orca 48 that its event loop starts.
        text = self._text()
        return "ATSPI registry initialized" in text or "Starting Atspi main event loop" in text

    def _text(self):
        return b"".join(self._lines).decode("utf-8", errors="replace")

    def spoken_all(self):
        return [plain(u) for u in SPOKEN.findall(self._text())]

    def mark(self):
        """Forgets what was said so far: `since_mark` returns only what comes after."""
        self._read = len(self.spoken_all())

    def unmark(self):
        """Takes back the mark: `since_mark` returns everything said since Orca started."""
        self._read = 0

    def since_mark(self):
        return self.spoken_all()[self._read:]

    def settle(self, quiet=1.0, timeout=15):
        """Waits until Orca has said nothing new for `quiet` seconds; returns what it said."""
        deadline = time.monotonic() + timeout
        count, since = len(self.spoken_all()), time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.1)
            now = len(self.spoken_all())
            if now != count:
                count, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                break
        said = self.since_mark()
        self.mark()
        return said

    def hear(self, expected, timeout=20):
        """Waits until an utterance containing `expected` comes, then until Orca is quiet;
        returns everything said since the last call."""
        wait_for(lambda: any(expected in u for u in self.since_mark()), timeout=timeout,
                 interval=0.1, what=lambda: f"Orca to say {expected!r}; it said {self.since_mark()}")
        return self.settle(quiet=0.5)
