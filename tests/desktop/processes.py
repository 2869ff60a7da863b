"""What every test session is made of: polling for a state, the processes it starts (each in
a process group of its own, stopped with all it started), and the environment its servers
get, free of the session the tests themselves may run in."""
import os
import signal
import subprocess
import time


def wait_for(predicate, timeout=10.0, interval=0.02, what="condition"):
    """Polls until `predicate` returns something true and returns it. `what` names what is
    waited for; a callable is asked at the time-out, so that it tells the state then."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what() if callable(what) else what}")
        time.sleep(interval)


def wait_steady(read, accept=bool, hold=1.0, timeout=30.0, interval=0.05, what="a steady state"):
    """Polls `read` until what it returns is accepted and has stayed the same for `hold`
    seconds, and returns it: a window that is right for a moment and then moves on does not
    pass, nor one read before its window manager is done with it. `what` as for wait_for;
    the time-out also tells the last value read."""
    deadline = time.monotonic() + timeout
    since = last = None
    while True:
        value = read()
        now = time.monotonic()
        if not accept(value):
            since = None
        elif since is None or value != last:
            since = now
        elif now - since >= hold:
            return value
        last = value
        if now > deadline:
            raise AssertionError(f"timed out waiting for {what() if callable(what) else what} to hold "
                                 f"for {hold} s; last read: {value!r}")
        time.sleep(interval)


def can_start(*command):
    """Whether this machine can start a program at all; (False, why) where it cannot, as a
    file capability in a sandbox without it makes the exec itself fail."""
    try:
        subprocess.run(list(command), capture_output=True, timeout=30)
    except OSError as e:
        return False, f"{command[0]} cannot be started here: {e.strerror}"
    except subprocess.TimeoutExpired:
        pass
    return True, ""


def stop_group(proc, timeout=5.0):
    """Ends a process started in a session of its own and everything in its process group,
    and waits until all of it is gone: a window manager left behind, or one that restarts
    itself when its display goes (kwin), would manage the windows of the next session given
    the same display number."""
    def group_alive():
        try:
            os.killpg(proc.pid, 0)
            return True
        except ProcessLookupError:
            return False
        except PermissionError:  # a process of the group that changed its user
            return True
    if proc.poll() is None or group_alive():
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(proc.pid, sig)
            except ProcessLookupError:
                break
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline:
                proc.poll()  # reaps the leader
                if not group_alive():
                    break
                time.sleep(0.05)
            else:
                continue
            break
    if proc.poll() is None:
        proc.wait()


class Managed:
    """A `with` block around start() and close(); close() also cleans up a failed start."""

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()


def session_free_env():
    """This process's environment without the session it may run in (its display, Qt's
    settings, its session manager): for a compositor of the tests' own and its clients."""
    return {k: v for k, v in os.environ.items()
            if not k.startswith(("QT_", "XDG_SESSION", "WAYLAND", "SESSION_MANAGER", "DISPLAY", "XAUTHORITY"))}
