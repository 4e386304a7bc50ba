"""A private X server and the pupil's hands on it: pointer, keyboard, screenshots.

Input goes through xdotool, so the program under test receives real events
from the X server, exactly as from a mouse and a keyboard; windows are found
with xdotool and xwininfo; screenshots are read from the server (xlib.py).
"""

import os
import re
import select
import signal
import subprocess
import threading
import time

import xlib

SCREEN_WIDTH = 1280
SCREEN_HEIGHT = 1024


class Failure(Exception):
    """A check failed: the message says what the pupil would have seen instead."""


class Interrupted(Exception):
    """The run was stopped (Ctrl-C or a signal) while a scenario waited."""


stopping = threading.Event()

# Every process this suite starts, so that an interrupted run can stop
# exactly those and nothing else.
_started = set()
_started_lock = threading.Lock()


def spawn(argv, **kwargs):
    """Start a process in its own session and remember it for the clean-up."""
    proc = subprocess.Popen(argv, start_new_session=True, **kwargs)
    with _started_lock:
        _started.add(proc)
    return proc


def stop_process(proc, grace=5.0):
    """Stop one process this suite started: politely first, then for sure."""
    if proc.poll() is None:
        try:
            os.killpg(proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            proc.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            proc.wait(timeout=grace)
    with _started_lock:
        _started.discard(proc)


def stop_everything():
    with _started_lock:
        procs = list(_started)
    for proc in procs:
        stop_process(proc, grace=2.0)


def pause(seconds):
    """Sleep, but wake up at once when the run is being stopped."""
    if stopping.wait(seconds):
        raise Interrupted("the run was interrupted")


class XServer:
    """An Xvfb of its own on a display number that the server finds free."""

    def __init__(self, log_path):
        self.log_path = log_path
        self.proc = None
        self.display = None

    def start(self, timeout=20.0):
        read_end, write_end = os.pipe()
        with open(self.log_path, "ab") as log:
            self.proc = spawn(
                ["Xvfb", "-displayfd", str(write_end),
                 "-screen", "0", f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                stdout=log, stderr=log)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + timeout
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    raise Failure(f"Xvfb gave no display number within {timeout:.0f} s")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise Failure("Xvfb ended before it gave a display number "
                                  f"(see {self.log_path})")
                number += chunk
        except BaseException:
            self.stop()
            raise
        finally:
            os.close(read_end)
        self.display = ":" + number.decode().strip()
        try:
            with xlib.Connection(self.display) as connection:
                connection.give_french_letters()
        except xlib.ScreenError as error:
            self.stop()
            raise Failure(str(error))
        return self

    def stop(self):
        if self.proc is not None:
            stop_process(self.proc)
            self.proc = None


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
        with open(path, "wb") as f:
            f.write(xlib.png(self.width, self.height, self.pixels))


def near(colour, reference, tolerance=12):
    return all(abs(c - r) <= tolerance for c, r in zip(colour, reference))


class Desk:
    """The pupil's pointer, keyboard and eyes on one X display."""

    def __init__(self, display):
        self.display = display
        # xdotool reads the text to type as multi-byte characters of the locale.
        self.env = {"DISPLAY": display, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                    "LC_ALL": "C.UTF-8"}
        self.connection = None
        self.last_shot = None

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
        try:
            if self.connection is None:
                self.connection = xlib.Connection(self.display)
            pixels = self.connection.screenshot(SCREEN_WIDTH, SCREEN_HEIGHT)
        except xlib.ScreenError as error:
            raise Failure(f"no screenshot: {error}")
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
        try:
            with xlib.Connection(self.display) as connection:
                connection.ask_to_close(window)
        except xlib.ScreenError as error:
            raise Failure(str(error))
