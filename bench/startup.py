#!/usr/bin/python3
"""Start-up, memory and idle figures of the quiz against minimal Qt Widgets programs.

    bench/startup.py BUILD-DIR [RUNS]

The floor is a minimal Qt program showing the quiz's texts in the quiz's fonts, one plain
label a text, in a window of the quiz's size; an empty window of that size is shown for
reference. The programs run alternately on one Xvfb with openbox: from exec until the window
is mapped and painted, then closed by WM_DELETE_WINDOW until the process has exited. Medians
of RUNS each (default 31), the quiz's ratios to each floor, and the peak resident memory of
each. Then the quiz is hidden with "Закрыть" and watched for 10 seconds: CPU time and
wake-ups of its threads.
"""
import os
import statistics
import subprocess
import sys
import time

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
# The test sessions count openbox ready once it has framed this probe's window.
os.environ.setdefault("QUIZ_FRAME_PROBE", os.path.join(build, "tests", "frame_probe"))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "desktop"))
from sessions import XSession, wait_for  # noqa: E402

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 31
probe = os.path.join(build, "bench", "startup_probe")
programs = {
    "quiz": [os.path.join(build, "interfaces-quiz")],
    "floor: the quiz's texts in plain labels": [os.path.join(build, "bench", "bench_minimal"), "--texts"],
    "empty Qt window": [os.path.join(build, "bench", "bench_minimal")],
}
FLOORS = list(programs)[1:]
POINT = ("50", "400")  # a client pixel both programs paint light


def cpu_ticks(pid):
    """User and system CPU time of the process so far, in clock ticks."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


with XSession() as x:
    results = {name: [] for name in programs}
    for _ in range(2):  # warm the caches, not counted
        for cmd in programs.values():
            subprocess.run([probe, *POINT, *cmd], env=x.env(), capture_output=True, check=True)
    for _ in range(runs):
        for name, cmd in programs.items():
            out = subprocess.run([probe, *POINT, *cmd], env=x.env(), capture_output=True, text=True,
                                 check=True).stdout.split()
            results[name].append((float(out[0]), float(out[1]), int(out[2]), int(out[3]), float(out[4]),
                                  int(out[5])))

    med = {name: (statistics.median(r[0] for r in rs), statistics.median(r[1] for r in rs),
                  max(r[2] for r in rs), statistics.median(r[4] for r in rs),
                  statistics.median(r[5] for r in rs)) for name, rs in results.items()}
    print(f"\nStart-up on Xvfb + openbox, {runs} alternating runs each (medians)\n")
    print("| program | exec to painted | exec to exited | peak RSS | CPU time, exec to exit | page faults |")
    print("|---|---|---|---|---|---|")
    for name, (shown, total, rss, cpu, faults) in med.items():
        print(f"| {name} | {shown:.1f} ms | {total:.1f} ms | {rss / 1024:.2f} MiB | {cpu:.1f} ms | {faults:.0f} |")
    q = med["quiz"]
    for floor in FLOORS:
        f = med[floor]
        print(f"| quiz / {floor} | {q[0] / f[0]:.2f} | {q[1] / f[1]:.2f} | {(q[2] - f[2]) / 1024:+.2f} MiB | "
              f"{q[3] / f[3]:.2f} | {q[4] - f[4]:+.0f} |")
    # Round by round: each round runs the programs back to back, so a busy spell of the shared
    # machine falls on the quiz and its floor alike; the spread shows how far one run's
    # medians can be trusted.
    print("\nThe exec-to-painted ratio round by round: median and quartiles of the rounds\n")
    print("| ratio | median | quartiles |")
    print("|---|---|---|")
    for floor in FLOORS:
        q1, q2, q3 = statistics.quantiles((a[0] / b[0] for a, b in zip(results["quiz"], results[floor])), n=4)
        print(f"| quiz / {floor} | {q2:.2f} | {q1:.2f} – {q3:.2f} |")
    print("\nexit statuses: " + ", ".join(f"{name} {sorted(set(r[3] for r in rs))}" for name, rs in results.items()))

    q = x.launch(programs["quiz"][0])
    q.click(653, 28)
    wait_for(lambda: not q.mapped(), what="the window to hide")
    q.wait_quiet(1.0)
    ticks, wakes = cpu_ticks(q.proc.pid), q.wake_ups()
    time.sleep(10)
    ticks, wakes = cpu_ticks(q.proc.pid) - ticks, q.wake_ups() - wakes
    print("\nHidden for 10 s\n")
    print("| CPU time | thread wake-ups |")
    print("|---|---|")
    print(f"| {ticks * 1000 // os.sysconf('SC_CLK_TCK')} ms | {wakes} |")
    q.signal(15)
    q.wait()

# The quiz on other window managers: the same probe, exec to painted, against openbox's.
print("\nStart-up on other window managers, exec to painted (medians of 5)\n")
print("| window manager | exec to painted | − openbox |")
print("|---|---|---|")
times = {}
for wm in ("openbox", "metacity", "kwin_x11", "xfwm4", "icewm", "fluxbox"):
    with XSession(window_manager=wm, size=(1600, 1200)) as x:
        subprocess.run([probe, *POINT, programs["quiz"][0]], env=x.env(), capture_output=True, check=True)
        times[wm] = statistics.median(
            float(subprocess.run([probe, *POINT, programs["quiz"][0]], env=x.env(), capture_output=True,
                                 text=True, check=True).stdout.split()[0]) for _ in range(5))
    print(f"| {wm} | {times[wm]:.1f} ms | {times[wm] - times['openbox']:+.1f} ms |")
