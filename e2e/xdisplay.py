# SPDX-FileCopyrightText: 2026-2027 Tivrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""A private X server and the pupil's hands on it: pointer, keyboard, screenshots.

Everything goes through the harnesses' X toolkit (tools/python/xharness.py):
input is sent with XTest, so the program under test receives real events
from the X server, exactly as from a mouse and a keyboard; windows are found
and screenshots read through the core protocol.
"""

import os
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
        self.env = {"DISPLAY": display, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                    "LC_ALL": "C.UTF-8"}
        self.connection = None
        self.last_shot = None

    def x(self):
        """This desk's own connection to the X server."""
        if stopping.is_set():
            raise Interrupted("the run was interrupted")
        if self.connection is None:
            self.connection = xharness.Connection(self.display)
        return self.connection

    def close(self):
        if self.connection is not None:
            self.connection.close()
            self.connection = None

    def run(self, *argv, timeout=20.0):
        """Run an X tool on this display (setxkbmap, xkbcomp)."""
        if stopping.is_set():
            raise Interrupted("the run was interrupted")
        try:
            done = subprocess.run(argv, env=self.env, capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"{argv[0]} {argv[1] if len(argv) > 1 else ''} "
                          f"did not return within {timeout:.0f} s")
        return done

    def xdotool(self, *args):
        """The xdotool commands the scenarios are written with, sent through XTest:
        mousemove X Y, click [--repeat N] [--delay MS] BUTTON, key/keydown/keyup
        with key names, combinations or keycodes, type TEXT, getwindowname ID
        (whose name it returns)."""
        x = self.x()
        words = list(args)
        answer = ""

        def code(word):
            return int(word) if word.isdigit() else x.keycode(x.MODIFIERS.get(word, word))

        while words:
            command = words.pop(0)
            if command == "mousemove":
                x.move(int(words.pop(0)), int(words.pop(0)))
            elif command == "click":
                repeat, delay = 1, 0.0
                while words[0].startswith("--"):
                    option, value = words.pop(0), words.pop(0)
                    if option == "--repeat":
                        repeat = int(value)
                    else:
                        delay = int(value) / 1000
                button = int(words.pop(0))
                pointer = x.root.query_pointer()
                for i in range(repeat):
                    x.click(pointer.root_x, pointer.root_y, button)
                    if i + 1 < repeat:
                        pause(delay)
            elif command == "key":
                word = words.pop(0)
                if word.isdigit():
                    x.press([int(word)])
                else:
                    x.key(word)
            elif command in ("keydown", "keyup"):
                x.key_event(code(words.pop(0)), command == "keydown")
            elif command == "type":
                x.type(words.pop(0), delay=0.06)
            elif command == "getwindowname":
                answer = x.window_name(int(words.pop(0))) + "\n"
            else:
                raise Failure(f"the desk does not know the command {command!r}")
        return answer

    def shot(self):
        asked = time.monotonic()
        pixels = self.x().screenshot(SCREEN_WIDTH, SCREEN_HEIGHT)
        self.last_shot = Shot(SCREEN_WIDTH, SCREEN_HEIGHT, pixels, asked)
        return self.last_shot

    # Each action's events reach the server in order before it returns.

    def move(self, x, y):
        self.x().move(x, y)

    def click(self, x, y, button=1):
        self.x().click(x, y, button)

    def double_click(self, x, y):
        self.x().click(x, y)
        pause(0.08)
        self.x().click(x, y)

    def type(self, text):
        self.x().type(text, delay=0.06)

    def key(self, name):
        self.x().key(name)

    def windows(self, wm_class):
        """Visible windows of that class: id -> (x, y, width, height, override_redirect)."""
        return self.x().windows(wm_class)

    def wait_for(self, what, predicate, timeout=10.0, interval=0.05, seen=None):
        """Take screenshots until predicate(shot) holds; returns (shot, its result).

        Whatever a check looks at is waited for this way, up to the bound: a
        window mapped, or a screen switched, is painted some time later.
        seen(shot) tells, in the failure, what the last screenshot showed.
        """
        deadline = time.monotonic() + timeout
        while True:
            shot = self.shot()
            result = predicate(shot)
            if result:
                return shot, result
            if time.monotonic() > deadline:
                shown = f"; {seen(shot)}" if seen else ""
                raise Failure(f"after {timeout:.0f} s still waiting for {what}{shown}")
            pause(interval)

    def ask_to_close(self, window):
        """Close a window as a window manager's close button would."""
        self.x().ask_to_close(window)

    def indicator(self, name):
        """Whether the keyboard's light of that name ("Num Lock") is on."""
        return self.x().indicator(name)
