"""Finding the quiz on the AT-SPI bus, as a screen reader finds it.

The AT-SPI client library keeps the list of applications in a cache that it brings up to date
only while its event loop runs: read without it, a list can keep applications that have ended
and miss one that has just started, and every later look goes wrong with it.
"""
import time

import pyatspi
from gi.repository import GLib


def run_until(predicate, timeout=10.0, what="condition"):
    """Runs the AT-SPI event loop until `predicate` returns something true, looked at every
    50 ms, and returns that: events reach the listeners, and the caches of the AT-SPI client
    library are brought up to date, only while the loop runs."""
    deadline = time.monotonic() + timeout
    outcome = {}

    def look():
        try:
            outcome["value"] = predicate()
        except Exception as e:  # raised once the loop has stopped
            outcome["error"] = e
        if outcome.get("value") or "error" in outcome or time.monotonic() > deadline:
            pyatspi.Registry.stop()
            return False
        return True
    GLib.timeout_add(50, look)
    pyatspi.Registry.start()
    if "error" in outcome:
        raise outcome["error"]
    if not outcome.get("value"):
        raise AssertionError(f"timed out waiting for {what() if callable(what) else what}")
    return outcome["value"]


def descendants(node):
    """Every node below `node` in the accessibility tree, depth first."""
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def applications():
    """The applications on the AT-SPI bus as (name, process id, how many windows)."""
    found = []
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None:
                found.append((app.name, app.get_process_id(), app.childCount))
        except Exception:  # an application going away
            continue
    return found


def application(pid, timeout=20):
    """The quiz with process id `pid` on the AT-SPI bus, once it shows a window there."""
    def look():
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == pid and app.childCount:
                    return app
            except Exception:  # an application going away
                continue
        return None
    return run_until(look, timeout=timeout, what=lambda: f"the quiz (pid {pid}) on the AT-SPI bus: {applications()}")
