# SPDX-License-Identifier: GPL-3.0-or-later
"""Headless Chromium for the browser checks: what a page shows once loaded."""
import json
import os
import select
import subprocess
import time


class Browser:
    """Headless Chromium driven through the DevTools protocol on a pipe (fds 3 and 4)."""

    def __init__(self, executable, profile):
        commands_in, self.commands = os.pipe()
        self.replies, replies_out = os.pipe()

        def pipes():
            os.dup2(os.dup(commands_in), 3)
            os.dup2(os.dup(replies_out), 4)

        self.process = subprocess.Popen(
            [executable, "--headless", "--no-sandbox", "--disable-gpu", "--remote-debugging-pipe", "--no-first-run", "--disable-dev-shm-usage",
             "--disable-extensions", "--disable-background-networking", "--user-data-dir=" + profile, "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, close_fds=False,
            preexec_fn=pipes)
        os.close(commands_in)
        os.close(replies_out)
        self.buffer = b""
        self.events = []
        self.last = 0
        target = self.call("Target.createTarget", {"url": "about:blank"}, timeout=30)["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        self.call("Page.enable", session=self.session)

    def message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("Chromium did not answer")
            ready, _, _ = select.select([self.replies], [], [], left)
            if ready:
                chunk = os.read(self.replies, 1 << 20)
                if not chunk:
                    raise EOFError("Chromium ended")
                self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(line)

    def call(self, method, params=None, session=None, timeout=20):
        self.last += 1
        request = {"id": self.last, "method": method, "params": params or {}}
        if session:
            request["sessionId"] = session
        os.write(self.commands, json.dumps(request).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            reply = self.message(deadline)
            if reply.get("id") == self.last:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply["result"]
            self.events.append(reply)

    def evaluate(self, url, expression, timeout=20):
        """Loads url, then answers expression (JSON.stringify of what the page holds) read
        back: a dict with "error" where the page does not load."""
        self.events.clear()
        navigation = self.call("Page.navigate", {"url": url}, self.session)
        if "errorText" in navigation:
            return {"error": navigation["errorText"]}
        deadline = time.monotonic() + timeout
        while not any(e.get("method") == "Page.loadEventFired" for e in self.events):
            self.events.append(self.message(deadline))
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True}, self.session,
                           timeout=timeout)
        return json.loads(result["result"]["value"])

    def close(self):
        try:
            self.call("Browser.close", timeout=5)
        except (OSError, RuntimeError, TimeoutError, EOFError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.commands)
        os.close(self.replies)
