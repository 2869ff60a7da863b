"""The AT-SPI accessibility bus of a test run's own session bus."""
import atexit
import os
import shutil
import subprocess
import tempfile


def private_accessibility_bus():
    """Gives the services that a session bus of the run's own starts (dbus-run-session, where
    no runtime directory is set) a runtime directory of their own. Without one, AT-SPI's bus
    launcher puts the accessibility bus at one path for every session of the user,
    ~/.cache/at-spi/bus: a test run started beside this one takes that path over, and every
    program started here from then on joins the other run's bus, unseen by this run's tests.
    A desktop session has a runtime directory of its own and is left as it is."""
    if os.environ.get("XDG_RUNTIME_DIR") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        return
    runtime = tempfile.mkdtemp(prefix="quiz-session-")
    atexit.register(shutil.rmtree, runtime, ignore_errors=True)
    subprocess.run(["dbus-update-activation-environment", f"XDG_RUNTIME_DIR={runtime}"], check=True,
                   capture_output=True, timeout=30)
