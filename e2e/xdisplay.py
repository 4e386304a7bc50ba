"""A private X server and the pupil's hands on it: pointer, keyboard, screenshots.

Input goes through xdotool, so the program under test receives real events
from the X server, exactly as from a mouse and a keyboard; windows are found
with xdotool and xwininfo; screenshots are read from the server through the
harnesses' X toolkit (tools/python/xharness.py).
"""

import os
import re
import subprocess
import threading
import time

import xharness
# The scenarios take these from here.
from xharness import Failure, near, spawn, stop_everything, stop_process  # noqa: F401

SCREEN_WIDTH = xharness.WIDTH
SCREEN_HEIGHT = xharness.HEIGHT


class Interrupted(Exception):
    """The run was stopped (Ctrl-C or a signal) while a scenario waited."""


stopping = threading.Event()


def pause(seconds):
    """Sleep, but wake up at once when the run is being stopped."""
    if stopping.wait(seconds):
        raise Interrupted("the run was interrupted")


class XServer(xharness.XServer):
    """An Xvfb of its own, with the French accented letters on keys of their own."""

    def start(self, timeout=20.0):
        super().start(timeout)
        try:
            with xharness.Connection(self.display) as connection:
                connection.give_french_letters()
        except Failure:
            self.stop()
            raise
        return self


class Shot:
    """One screenshot of the whole screen, as 8-bit RGB."""

    def __init__(self, width, height, pixels, taken):
        self.width = width
        self.height = height
        self.pixels = pixels
        # When the screenshot was asked for: the screen it shows is not older.
        self.taken = taken

    def rgb(self, x, y):
        offset = (y * self.width + x) * 3
        return tuple(self.pixels[offset:offset + 3])

    def points(self, left, top, width, height):
        for y in range(max(top, 0), min(top + height, self.height)):
            row = y * self.width * 3
            for x in range(max(left, 0), min(left + width, self.width)):
                offset = row + x * 3
                yield x, y, self.pixels[offset], self.pixels[offset + 1], self.pixels[offset + 2]

    def count(self, left, top, width, height, predicate):
        return sum(1 for _, _, r, g, b in self.points(left, top, width, height)
                   if predicate(r, g, b))

    def save_png(self, path):
        xharness.save_png(path, self.width, self.height, self.pixels)


class Desk:
    """The pupil's pointer, keyboard and eyes on one X display."""

    def __init__(self, display):
        self.display = display
        # xdotool reads the text to type as multi-byte characters of the locale.
        self.env = {"DISPLAY": display, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                    "LC_ALL": "C.UTF-8"}
        self.connection = None
        self.last_shot = None

    def x(self):
        """This desk's own connection to the X server."""
        if self.connection is None:
            self.connection = xharness.Connection(self.display)
        return self.connection

    def close(self):
        if self.connection is not None:
            self.connection.close()
            self.connection = None

    def run(self, *argv, timeout=20.0):
        if stopping.is_set():
            raise Interrupted("the run was interrupted")
        try:
            done = subprocess.run(argv, env=self.env, capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"{argv[0]} {argv[1] if len(argv) > 1 else ''} "
                          f"did not return within {timeout:.0f} s")
        return done

    def xdotool(self, *args):
        done = self.run("xdotool", *args)
        if done.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)} failed: {done.stderr.decode().strip()}")
        return done.stdout.decode()

    def shot(self):
        if stopping.is_set():
            raise Interrupted("the run was interrupted")
        asked = time.monotonic()
        pixels = self.x().screenshot(SCREEN_WIDTH, SCREEN_HEIGHT)
        self.last_shot = Shot(SCREEN_WIDTH, SCREEN_HEIGHT, pixels, asked)
        return self.last_shot

    # Each action is one xdotool command: its events reach the server in order.

    def move(self, x, y):
        self.xdotool("mousemove", str(x), str(y))

    def click(self, x, y):
        self.xdotool("mousemove", str(x), str(y), "click", "1")

    def double_click(self, x, y):
        self.xdotool("mousemove", str(x), str(y), "click", "--repeat", "2", "--delay", "80", "1")

    def type(self, text):
        self.xdotool("type", "--delay", "60", text)

    def key(self, name):
        self.xdotool("key", name)

    def windows(self, wm_class):
        """Visible windows of that class: id -> (x, y, width, height, override_redirect)."""
        done = self.run("xdotool", "search", "--onlyvisible", "--class", wm_class)
        found = {}
        for word in done.stdout.decode().split():
            info = self.run("xwininfo", "-id", word).stdout.decode()
            values = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height"
                                     r"|Override Redirect State):\s*(\S+)", info, re.M))
            if len(values) == 5:
                found[int(word)] = (int(values["Absolute upper-left X"]),
                                    int(values["Absolute upper-left Y"]),
                                    int(values["Width"]), int(values["Height"]),
                                    values["Override Redirect State"] == "yes")
        return found

    def wait_for(self, what, predicate, timeout=10.0, interval=0.05):
        """Take screenshots until predicate(shot) holds; returns (shot, its result)."""
        deadline = time.monotonic() + timeout
        while True:
            shot = self.shot()
            result = predicate(shot)
            if result:
                return shot, result
            if time.monotonic() > deadline:
                raise Failure(f"after {timeout:.0f} s still waiting for {what}")
            pause(interval)

    def ask_to_close(self, window):
        """Close a window as a window manager's close button would."""
        self.x().ask_to_close(window)

    def indicator(self, name):
        """Whether the keyboard's light of that name ("Num Lock") is on."""
        return self.x().indicator(name)
