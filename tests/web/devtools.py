"""Headless Chromium driven through the DevTools protocol, and the folder it is shown, served on
127.0.0.1: what the web tests and the web benchmark use.

- Server(folder): an HTTP server of the folder on a free port of 127.0.0.1, in a thread of its
  own; with gzip=True it serves a file's precompressed .gz beside it where the browser takes it,
  as a web server configured for them does.
- Browser(): a Chromium of its own (a new profile, no network of its own beyond what the page
  asks for), on a free DevTools port; Browser.page() opens a tab.
- Page: one tab: send() a command and get its result, events() seen since the last look,
  wait_event() for one.
"""
import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time

import websocket

CHROMIUM = os.environ.get("QUIZ_CHROMIUM") or shutil.which("chromium") or "/usr/bin/chromium"


class _Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript"}
    gzip = False

    def log_message(self, *args):
        pass

    def send_head(self):
        path = self.translate_path(self.path)
        if self.gzip and os.path.isfile(path + ".gz") and "gzip" in self.headers.get("Accept-Encoding", ""):
            with open(path + ".gz", "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            return _Bytes(body)
        return super().send_head()


class _Bytes:
    def __init__(self, data):
        self.data = data

    def read(self, *args):
        data, self.data = self.data, b""
        return data

    def close(self):
        pass


class Server:
    def __init__(self, folder, gzip=False):
        handler = type("Handler", (_Handler,), {"gzip": gzip})
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                                     functools.partial(handler, directory=folder))
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.httpd.shutdown()
        self.httpd.server_close()


class Browser:
    def __init__(self, width=1280, height=1024, extra=()):
        self.profile = tempfile.mkdtemp(prefix="quiz-chromium-")
        args = [CHROMIUM, "--headless", "--disable-gpu", "--no-first-run", "--no-default-browser-check",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--disable-quic", "--disable-extensions", "--hide-scrollbars", "--mute-audio",
                f"--user-data-dir={self.profile}", "--remote-debugging-port=0",
                f"--window-size={width},{height}", *extra, "about:blank"]
        # Chromium will not start as root with its sandbox: only a root run goes without it.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 60
        while not (os.path.exists(port_file) and os.path.getsize(port_file) > 0):
            if self.proc.poll() is not None or time.monotonic() > deadline:
                self.close()
                raise RuntimeError("Chromium did not open its DevTools port")
            time.sleep(0.05)
        with open(port_file) as f:
            port, path = f.read().split("\n")[:2]
        self.port = int(port)
        self.browser = _Connection(f"ws://127.0.0.1:{self.port}{path.strip()}")

    def page(self):
        target = self.browser.send("Target.createTarget", url="about:blank")["targetId"]
        page = Page(f"ws://127.0.0.1:{self.port}/devtools/page/{target}")
        page.target = target
        return page

    def close_page(self, page):
        """Closes a tab, and the program running in it."""
        page.ws.close()
        self.browser.send("Target.closeTarget", targetId=page.target)

    def close(self):
        try:
            self.proc.terminate()
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class _Connection:
    def __init__(self, url):
        self.ws = websocket.create_connection(url, timeout=120, suppress_origin=True)
        self.next_id = 0
        self.pending = []

    def send(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            if "method" in message:
                self.pending.append(message)

    def receive(self, timeout):
        self.ws.settimeout(timeout)
        try:
            message = json.loads(self.ws.recv())
        except websocket.WebSocketTimeoutException:
            return None
        finally:
            self.ws.settimeout(120)
        if "method" in message:
            self.pending.append(message)
        return message


class Page(_Connection):
    def events(self, method=None):
        """The events seen so far (of one kind), taken off the list."""
        self.send("Runtime.evaluate", expression="0")  # draws in what has arrived
        taken = [e for e in self.pending if method is None or e["method"] == method]
        self.pending = [e for e in self.pending if e not in taken]
        return taken

    def wait_event(self, method, accept=lambda params: True, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            for event in self.pending:
                if event["method"] == method and accept(event["params"]):
                    self.pending.remove(event)
                    return event["params"]
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError(f"no {method} within {timeout} s")
            self.receive(min(left, 1.0))

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def screenshot(self, x, y, width, height, scale=1):
        """The page's pixels in CSS pixels' rectangle, at the device pixel ratio (a PNG's bytes)."""
        shot = self.send("Page.captureScreenshot", format="png", captureBeyondViewport=False,
                         clip={"x": x, "y": y, "width": width, "height": height, "scale": scale})
        return base64.b64decode(shot["data"])
