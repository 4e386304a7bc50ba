# SPDX-FileCopyrightText: 2026-2027 Tivrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""A private X server and the hands and eyes on it, for the end-to-end suite and the benchmarks.

Both harnesses start their own Xvfb, read its screen, send it pointer and
key events and stop exactly the processes they started; this module does it
once for both, over Debian's python3-xlib (core protocol, XTest, DAMAGE), so
that reading the screen or sending an event starts no helper process in the
middle of a wait or a measurement. Pictures are written with ImageMagick.

The end-to-end suite drives the program through a Desk (the pupil's
pointer, keyboard and eyes on one display); the benchmarks use the
Connection and the watchers directly.

python3-xlib is a package of the system's Python: run the harnesses with
/usr/bin/python3. Their entry scripts put this folder on the module path.
"""

import os
import re
import select
import signal
import subprocess
import threading
import time

try:
    from Xlib import X, XK, display, error
    from Xlib.ext import damage, xtest
    from Xlib.protocol import event as xevent
except ImportError as missing:
    raise ImportError("python3-xlib is missing, or this is not the system's Python: "
                      "tools/dev installs it; run the harness with /usr/bin/python3") from missing

WIDTH = 1280
HEIGHT = 1024


class Failure(Exception):
    """Something a harness had to do or see did not happen: the message says what."""


class Interrupted(Exception):
    """The run was stopped (Ctrl-C or a signal) while a harness waited."""


# Set when the run is being stopped: every wait of a Desk ends at once.
stopping = threading.Event()


def pause(seconds):
    """Sleep, but wake up at once when the run is being stopped."""
    if stopping.wait(seconds):
        raise Interrupted("the run was interrupted")


# Every process started through spawn(), so that an interrupted run can stop
# exactly those and nothing else.
_started = set()
_started_lock = threading.Lock()


def spawn(argv, **kwargs):
    """Start a process in its own session and remember it for stop_everything()."""
    process = subprocess.Popen(argv, start_new_session=True, **kwargs)
    with _started_lock:
        _started.add(process)
    return process


def _signal(process, signum):
    """Signal the process, and its whole group when it leads one of its own."""
    try:
        if os.getpgid(process.pid) == process.pid:
            os.killpg(process.pid, signum)
        else:
            process.send_signal(signum)
    except ProcessLookupError:
        pass


def stop_process(process, grace=5.0):
    """Stop one process this harness started: politely first, then for sure."""
    if process.poll() is None:
        _signal(process, signal.SIGTERM)
        try:
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            _signal(process, signal.SIGKILL)
            process.wait(timeout=grace)
    with _started_lock:
        _started.discard(process)


def stop_everything():
    with _started_lock:
        processes = list(_started)
    for process in processes:
        stop_process(process, grace=2.0)


def near(colour, reference, tolerance=12):
    """Whether two (red, green, blue) colours differ by at most tolerance in each part."""
    return all(abs(c - r) <= tolerance for c, r in zip(colour, reference))


def save_png(path, width, height, rgb):
    """Write 8-bit RGB pixels, row after row, as a PNG file (ImageMagick's convert)."""
    done = subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "rgb:-",
                           f"png:{path}"], input=rgb, capture_output=True, timeout=60)
    if done.returncode != 0:
        raise Failure(f"convert could not write {path}: {done.stderr.decode().strip()}")


class XServer:
    """An Xvfb of its own, on a display number that the server finds free.

    black: a black root window (-br), so that nothing a program draws is
    mistaken for it. french_letters: the accented letters of French on keys
    of their own (see Connection.give_french_letters), for typing them. The
    server never resets (-noreset): a layout set with setxkbmap lasts after
    the client that set it leaves.
    """

    def __init__(self, log_path=None, black=False, french_letters=False):
        self.log_path = log_path
        self.black = black
        self.french_letters = french_letters
        self.process = None
        self.display = None

    @property
    def pid(self):
        return self.process.pid

    def start(self, timeout=20.0):
        read_end, write_end = os.pipe()
        argv = ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{WIDTH}x{HEIGHT}x24",
                "-nolisten", "tcp", "-noreset"] + (["-br"] if self.black else [])
        log = open(self.log_path, "ab") if self.log_path else subprocess.DEVNULL
        try:
            self.process = spawn(argv, pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                                 stdout=log, stderr=log)
        finally:
            os.close(write_end)
            if self.log_path:
                log.close()
        number = b""
        deadline = time.monotonic() + timeout
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    raise Failure(f"Xvfb gave no display number within {timeout:.0f} s")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise Failure("Xvfb ended before it gave a display number"
                                  + (f" (see {self.log_path})" if self.log_path else ""))
                number += chunk
        except BaseException:
            self.stop()
            raise
        finally:
            os.close(read_end)
        self.display = ":" + number.decode().strip()
        if self.french_letters:
            try:
                with Connection(self.display) as connection:
                    connection.give_french_letters()
            except Failure:
                self.stop()
                raise
        return self

    def env(self, home):
        """The environment of a Qt program drawing on this server, with that HOME."""
        env = dict(os.environ)
        env.update(DISPLAY=self.display, HOME=home, QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8")
        for name in ("XAUTHORITY", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR",
                     "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR"):
            env.pop(name, None)
        return env

    def stop(self):
        if self.process is not None:
            stop_process(self.process)
            self.process = None


FRENCH_LETTERS = "éèêëàâçîïôùûüÉÈÀÇ"


class Connection:
    """One connection to an X server, for one thread."""

    def __init__(self, display_name):
        try:
            self.display = display.Display(display_name)
        except (error.DisplayError, OSError) as exc:
            raise Failure(f"cannot open the X display {display_name}: {exc}")
        self.name = display_name
        self.root = self.display.screen().root
        self._indicators = None

    def close(self):
        if self.display is not None:
            self.display.close()
            self.display = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # The screen.

    def grab(self, x, y, width, height):
        """The pixels of a screen rectangle, row after row, 4 bytes each (blue, green, red, pad)."""
        try:
            image = self.root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        except error.XError as exc:
            raise Failure(f"the X server gave no image of the screen at {x},{y} "
                          f"{width}x{height}: {exc}")
        if (image.depth != 24 or len(image.data) != width * height * 4
                or self.display.display.info.image_byte_order != X.LSBFirst):
            raise Failure("the screen's pixels are not 24-bit colour in 32-bit words")
        return image.data

    def screenshot(self, width=WIDTH, height=HEIGHT):
        """The top left width x height pixels of the screen, as 8-bit RGB bytes."""
        raw = self.grab(0, 0, width, height)
        rgb = bytearray(width * height * 3)
        rgb[0::3] = raw[2::4]
        rgb[1::3] = raw[1::4]
        rgb[2::3] = raw[0::4]
        return bytes(rgb)

    def rgb(self, x, y):
        b, g, r, _ = self.grab(x, y, 1, 1)
        return (r, g, b)

    # The pointer and the keyboard, through XTest: the events come from the
    # server as from a mouse and a keyboard. Each call returns once the
    # server has them, unless sync is false.

    MODIFIERS = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L", "super": "Super_L"}

    def _finish(self, sync):
        if sync:
            self.display.sync()
        else:
            self.display.flush()

    def move(self, x, y, sync=True):
        xtest.fake_input(self.display, X.MotionNotify, x=x, y=y)
        self._finish(sync)

    def click(self, x, y, button=1, sync=True):
        xtest.fake_input(self.display, X.MotionNotify, x=x, y=y)
        xtest.fake_input(self.display, X.ButtonPress, button)
        xtest.fake_input(self.display, X.ButtonRelease, button)
        self._finish(sync)

    def _follow_keymap(self):
        """Take in the keyboard mappings changed since the last call (setxkbmap,
        give_french_letters from another connection)."""
        while self.display.pending_events() > 0:
            event = self.display.next_event()
            if event.type == X.MappingNotify:
                self.display.refresh_keyboard_mapping(event)

    def keycode(self, name):
        """The key that types the keysym of that name ("Return", "7", "KP_Enter")."""
        self._follow_keymap()
        code = self.display.keysym_to_keycode(XK.string_to_keysym(name))
        if not code:
            raise Failure(f"no key gives {name}")
        return code

    def key_event(self, code, down, sync=True):
        """Press (down) or release one key, by keycode."""
        xtest.fake_input(self.display, X.KeyPress if down else X.KeyRelease, code)
        self._finish(sync)

    def press(self, codes, sync=True):
        """Press the keys of these keycodes in order, then release them in reverse."""
        for code in codes:
            xtest.fake_input(self.display, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(self.display, X.KeyRelease, code)
        self._finish(sync)

    def key(self, name, sync=True):
        """One key by its keysym's name, or a combination written "ctrl+a", "shift+Insert"."""
        *modifiers, last = name.split("+") if len(name) > 1 else [name]
        self.press([self.keycode(self.MODIFIERS.get(m.lower(), m)) for m in modifiers]
                   + [self.keycode(last)], sync)

    def type(self, text, delay=0.0):
        """Type text character by character, with Shift where the character needs it.
        Only characters on a key's first two levels can be typed: give_french_letters
        puts the accented letters of French there."""
        for i, character in enumerate(text):
            self._follow_keymap()
            # Latin-1 keysyms are the code points; the others are offset.
            point = ord(character)
            keysym = point if point < 0x100 else 0x01000000 + point
            codes = [(code, index) for code, index in self.display.keysym_to_keycodes(keysym)
                     if index < 2]
            if not codes:
                raise Failure(f"no key types {character!r}")
            code, shifted = codes[0]
            self.press(([self.keycode("Shift_L")] if shifted else []) + [code])
            if delay and i + 1 < len(text):
                time.sleep(delay)

    # The windows.

    def windows(self, wm_class):
        """The viewable top-level windows of that class:
        id -> (x, y, width, height, override_redirect)."""
        found = {}
        for window in self.root.query_tree().children:
            try:
                attributes = window.get_attributes()
                names = window.get_wm_class() or ()
                if attributes.map_state != X.IsViewable or wm_class not in names:
                    continue
                geometry = window.get_geometry()
                origin = self.root.translate_coords(window, 0, 0)
            except (error.BadWindow, error.BadDrawable):
                # Gone in the meantime: the window, for GetGeometry, is a drawable.
                continue
            found[window.id] = (origin.x, origin.y, geometry.width, geometry.height,
                                bool(attributes.override_redirect))
        return found

    def window_name(self, window):
        """The title a desktop shows for the window (_NET_WM_NAME, else WM_NAME)."""
        target = self.display.create_resource_object("window", window)
        for name in ("_NET_WM_NAME", "WM_NAME"):
            value = target.get_full_property(self.display.intern_atom(name), X.AnyPropertyType)
            if value is not None:
                data = value.value
                return data.decode("utf-8", "replace") if isinstance(data, bytes) else str(data)
        return ""

    def take_focus(self):
        """Take the keyboard focus from every window: no window is active, no caret
        blinks. Returns what had the focus, for give_focus()."""
        previous = self.display.get_input_focus().focus
        self.display.set_input_focus(X.NONE, X.RevertToNone, X.CurrentTime)
        self.display.sync()
        return previous

    def give_focus(self, focus):
        self.display.set_input_focus(focus, X.RevertToPointerRoot, X.CurrentTime)
        self.display.sync()

    def give_french_letters(self):
        """Put the accented letters of French on keys of their own, as on a French keyboard.

        type() then finds each of them on a key of its own, with no binding
        changed in the middle of the typing.
        """
        info = self.display.display.info
        first, count = info.min_keycode, info.max_keycode - info.min_keycode + 1
        table = self.display.get_keyboard_mapping(first, count)
        free = [first + k for k, keysyms in enumerate(table) if not any(keysyms)]
        if len(free) < len(FRENCH_LETTERS):
            raise Failure(f"the X server has only {len(free)} spare keys")
        per_key = len(table[0])
        for keycode, letter in zip(free, FRENCH_LETTERS):
            # Latin-1 keysyms are the code points.
            self.display.change_keyboard_mapping(keycode, [(ord(letter),) + (0,) * (per_key - 1)])
        self.display.sync()

    def indicator(self, name):
        """Whether the keyboard's light of that name ("Num Lock", "Caps Lock") is on."""
        if self._indicators is None:
            done = subprocess.run(["xkbcomp", "-xkb", self.name, "-"], capture_output=True,
                                  timeout=20)
            if done.returncode != 0:
                raise Failure(f"xkbcomp could not read the keymap: {done.stderr.decode().strip()}")
            self._indicators = {label: int(index) for index, label in re.findall(
                r'^\s*indicator\s+(\d+)\s*=\s*"([^"]+)"\s*;', done.stdout.decode(), re.M)}
        if name not in self._indicators:
            raise Failure(f"the keyboard has no light named {name!r}")
        mask = self.display.get_keyboard_control().led_mask
        return bool(mask & (1 << (self._indicators[name] - 1)))

    def ask_to_close(self, window):
        """Ask a window to close as a window manager would: WM_DELETE_WINDOW.

        Destroying the window instead would skip the program's own closing
        steps.
        """
        target = self.display.create_resource_object("window", window)
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        message = xevent.ClientMessage(window=target, client_type=protocols,
                                       data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        try:
            target.send_event(message, event_mask=0)
            self.display.sync()
        except error.XError as exc:
            raise Failure(f"the X server refused the close request: {exc}")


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
        save_png(path, self.width, self.height, self.pixels)


class Desk:
    """The pupil's pointer, keyboard and eyes on one X display, for one thread.

    Each action's events reach the server in order before it returns; every
    call ends with Interrupted once the run is being stopped.
    """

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
            self.connection = Connection(self.display)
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

    def shot(self):
        asked = time.monotonic()
        pixels = self.x().screenshot(WIDTH, HEIGHT)
        self.last_shot = Shot(WIDTH, HEIGHT, pixels, asked)
        return self.last_shot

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

    def press(self, codes):
        """Press the keys of these keycodes in order, then release them in reverse."""
        self.x().press(codes)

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


class Watcher:
    """A connection of its own that listens for events on the root window and
    does nothing else, so that no reply to another request delays an event.
    Each event is kept with the time it reached this process."""

    def __init__(self, display_name):
        self.connection = Connection(display_name)
        self.display = self.connection.display

    def fileno(self):
        return self.display.fileno()

    def events(self):
        """Every event received so far, as (time, event), without waiting."""
        found = []
        while self.display.pending_events() > 0:
            event = self.display.next_event()
            found.append((time.monotonic(), event))
        return found

    def wait(self, timeout):
        """Wait at most timeout seconds for an event to come."""
        if self.display.pending_events() == 0 and timeout > 0:
            select.select([self], [], [], timeout)

    def close(self):
        self.connection.close()


class MapWatcher(Watcher):
    """Reports the top-level windows that the server maps."""

    def __init__(self, display_name):
        super().__init__(display_name)
        self.connection.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.display.sync()
        self.drain()

    def drain(self):
        """Every map received so far: a list of (time, window id)."""
        return [(t, e.window.id) for t, e in self.events() if e.type == X.MapNotify]


def wait_for_maps(watchers, deadline):
    """Wait until each watcher has seen a map; returns each one's first map
    (time, window), or None for those that saw none before the deadline."""
    found = [None] * len(watchers)
    while True:
        for i, w in enumerate(watchers):
            if found[i] is None:
                maps = w.drain()
                if maps:
                    found[i] = maps[0]
        left = deadline - time.monotonic()
        if left <= 0 or all(f is not None for f in found):
            return found
        select.select([w for i, w in enumerate(watchers) if found[i] is None], [], [],
                      min(left, 0.05))


class DamageWatcher(Watcher):
    """Reports the rectangles of the screen that were drawn on, as the server
    draws them (DAMAGE on the root window, which takes in every window)."""

    def __init__(self, display_name):
        super().__init__(display_name)
        if not self.display.has_extension("DAMAGE"):
            raise Failure(f"the X server {display_name} has no DAMAGE extension")
        self.display.damage_query_version()
        self.damage = self.connection.root.damage_create(damage.DamageReportRawRectangles)
        self.notify = (self.display.query_extension("DAMAGE").first_event
                       + damage.DamageNotifyCode)
        self.display.sync()
        self.drain()

    def drain(self):
        """Every drawing received so far: a list of (time, (x, y, width, height))."""
        return [(t, (e.area.x, e.area.y, e.area.width, e.area.height)) for t, e in self.events()
                if e.type == self.notify]
