#!/usr/bin/python3
"""The quiz in a web browser against its floor: what a student's browser downloads and how soon
the first complete frame is drawn, served gzipped on 127.0.0.1, at full speed and throttled to
20 Mbit/s, in headless Chromium.

    bench/web.py QUIZ-DIST FLOOR-DIST [RUNS]

QUIZ-DIST is scripts/web-build.sh's folder, FLOOR-DIST its --floor build (build-web/floor): a
bare Qt Widgets program of the same Qt showing the quiz's texts in QLabels, in the same carried
fonts. RUNS of each (41 unless given: on loopback a median of 15 moves by a tenth from one run
of the benchmark to the next). The runs of the two are interleaved, each in a new tab with the
browser's cache off. The first complete frame is the first time the page's canvas is given a
picture the size of the whole window (Qt's web platform draws through putImageData), in
milliseconds since the navigation began.
"""
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from devtools import Browser, Server  # noqa: E402

FIRST_FRAME = """
(() => {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
    if (window.firstFrame === undefined && image.width >= this.canvas.width && image.height >= this.canvas.height
        && this.canvas.width > 0 && this.canvas.height > 100)
      window.firstFrame = performance.now();
    return put.call(this, image, ...rest);
  };
})();
"""
PROFILES = {"loopback": None, "20 Mbit/s": 20e6 / 8}


def run_once(browser, url, throughput):
    page = browser.page()
    for domain in ("Page", "Network", "Runtime"):
        page.send(f"{domain}.enable")
    page.send("Network.setCacheDisabled", cacheDisabled=True)
    if throughput:
        page.send("Network.emulateNetworkConditions", offline=False, latency=0,
                  downloadThroughput=throughput, uploadThroughput=throughput)
    page.send("Page.addScriptToEvaluateOnNewDocument", source=FIRST_FRAME)
    page.send("Page.navigate", url=url + "index.html")
    while page.evaluate("window.firstFrame") is None:
        page.receive(0.05)
    frame = page.evaluate("window.firstFrame")
    downloaded = sum(e["params"]["encodedDataLength"] for e in page.events("Network.loadingFinished"))
    page.send("Page.close")
    return frame, downloaded


def main():
    quiz_dist, floor_dist = sys.argv[1:3]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 41
    results = {}
    with Server(quiz_dist, gzip=True) as quiz, Server(floor_dist, gzip=True) as floor, Browser() as browser:
        for profile, throughput in PROFILES.items():
            for _ in range(runs):
                for name, server in (("quiz", quiz), ("floor", floor)):
                    results.setdefault((profile, name), []).append(run_once(browser, server.url, throughput))
    print(f"{runs} runs each, interleaved; {os.cpu_count()} cores")
    print()
    print("| served gzipped | program | downloaded | first complete frame, ms (min / median / max) | × floor (median) |")
    print("|---|---|---|---|---|")
    for profile in PROFILES:
        floor_median = statistics.median(t for t, _ in results[(profile, "floor")])
        for name in ("quiz", "floor"):
            times = [t for t, _ in results[(profile, name)]]
            size = statistics.median(d for _, d in results[(profile, name)])
            median = statistics.median(times)
            print(f"| {profile} | {name} | {size / 1e6:.2f} MB | {min(times):.0f} / {median:.0f} / {max(times):.0f} "
                  f"| {median / floor_median:.2f} |")


if __name__ == "__main__":
    main()
