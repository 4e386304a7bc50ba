"""A private Xvfb and a thin binding of Xlib and XTest over ctypes.

The desktop figures look at the screen from outside the measured programs:
samples of the screen's pixels, the windows that the server maps, and
synthetic clicks and keys, all sent from this process, so that no helper
program starts in the middle of a measurement.

The connection and the screen reading are those of tools/python/x11.py,
which the end-to-end suite shares; this module adds XTest and the map events.
"""

import ctypes
import os
import select
import signal
import subprocess
import time

import x11
from x11 import declare

_x11 = x11.library()
_xtst = ctypes.CDLL("libXtst.so.6")

SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
MAP_NOTIFY = 19


class _XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", _XMapEvent), ("pad", ctypes.c_long * 24)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)

_d = ctypes.c_void_p
_XSync = _x11.XSync
_XConnectionNumber = declare(_x11, "XConnectionNumber", ctypes.c_int, _d)
_XSelectInput = declare(_x11, "XSelectInput", ctypes.c_int, _d, ctypes.c_ulong, ctypes.c_long)
_XPending = declare(_x11, "XPending", ctypes.c_int, _d)
_XNextEvent = declare(_x11, "XNextEvent", ctypes.c_int, _d, ctypes.POINTER(_XEvent))
_XSetErrorHandler = declare(_x11, "XSetErrorHandler", ctypes.c_void_p, _ERROR_HANDLER)
_XStringToKeysym = declare(_x11, "XStringToKeysym", ctypes.c_ulong, ctypes.c_char_p)
_XKeysymToKeycode = declare(_x11, "XKeysymToKeycode", ctypes.c_ubyte, _d, ctypes.c_ulong)
_XTestFakeMotionEvent = declare(_xtst, "XTestFakeMotionEvent", ctypes.c_int, _d, ctypes.c_int,
                                ctypes.c_int, ctypes.c_int, ctypes.c_ulong)
_XTestFakeButtonEvent = declare(_xtst, "XTestFakeButtonEvent", ctypes.c_int, _d,
                                ctypes.c_uint, ctypes.c_int, ctypes.c_ulong)
_XTestFakeKeyEvent = declare(_xtst, "XTestFakeKeyEvent", ctypes.c_int, _d, ctypes.c_uint,
                             ctypes.c_int, ctypes.c_ulong)


# A failed request (a sample outside the screen) must not end this process.
@_ERROR_HANDLER
def _ignore_error(_display, _event):
    return 0


_XSetErrorHandler(_ignore_error)


class Failure(Exception):
    pass


class Connection(x11.Connection):
    """One client connection to the server; grab() reads the screen."""

    def click(self, x, y):
        """Moves the pointer and clicks; returns once the server has the release."""
        _XTestFakeMotionEvent(self.handle, -1, x, y, 0)
        _XTestFakeButtonEvent(self.handle, 1, 1, 0)
        _XTestFakeButtonEvent(self.handle, 1, 0, 0)
        _XSync(self.handle, 0)

    def move(self, x, y):
        _XTestFakeMotionEvent(self.handle, -1, x, y, 0)
        _XSync(self.handle, 0)

    def key(self, name):
        code = _XKeysymToKeycode(self.handle, _XStringToKeysym(name.encode()))
        if not code:
            raise Failure(f"no key for {name}")
        _XTestFakeKeyEvent(self.handle, code, 1, 0)
        _XTestFakeKeyEvent(self.handle, code, 0, 0)
        _XSync(self.handle, 0)


class MapWatcher:
    """Reports the top-level windows that the server maps, with the time each
    map reached this process. It has a connection of its own that does
    nothing else, so that no reply to another request delays an event."""

    def __init__(self, display):
        self.connection = Connection(display)
        _XSelectInput(self.connection.handle, self.connection.root, SUBSTRUCTURE_NOTIFY_MASK)
        _XSync(self.connection.handle, 0)
        self.drain()

    def drain(self):
        """Every map received so far: a list of (time, window)."""
        maps = []
        event = _XEvent()
        while _XPending(self.connection.handle) > 0:
            _XNextEvent(self.connection.handle, ctypes.byref(event))
            if event.type == MAP_NOTIFY:
                maps.append((time.monotonic(), event.xmap.window))
        return maps

    def fileno(self):
        return _XConnectionNumber(self.connection.handle)

    def close(self):
        self.connection.close()


def wait_for_maps(watchers, deadline):
    """Waits until each watcher has seen a map; returns each one's first map
    (time, window), or None for those that saw none before the deadline."""
    found = [None] * len(watchers)
    while any(f is None for f in found):
        for i, w in enumerate(watchers):
            if found[i] is None:
                maps = w.drain()
                if maps:
                    found[i] = maps[0]
        left = deadline - time.monotonic()
        if left <= 0 or all(f is not None for f in found):
            break
        select.select([w for i, w in enumerate(watchers) if found[i] is None], [], [],
                      min(left, 0.05))
    return found


class XServer:
    """An Xvfb of its own, on a display number the server picks as free, with
    a black root window so that nothing a program draws is mistaken for it."""

    WIDTH = 1280
    HEIGHT = 1024

    def __init__(self, timeout=20.0):
        read_end, write_end = os.pipe()
        try:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                 f"{self.WIDTH}x{self.HEIGHT}x24", "-nolisten", "tcp", "-noreset", "-br"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, start_new_session=True)
        finally:
            os.close(write_end)
        number = b""
        deadline = time.monotonic() + timeout
        try:
            while not number.endswith(b"\n"):
                if not select.select([read_end], [], [], max(0, deadline - time.monotonic()))[0]:
                    raise Failure("Xvfb gave no display number")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise Failure("Xvfb ended before it gave a display number")
                number += chunk
        except Failure:
            self.stop()
            raise
        finally:
            os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.connection = Connection(self.display)

    @property
    def pid(self):
        return self.process.pid

    def env(self, home):
        env = dict(os.environ)
        env.update(DISPLAY=self.display, HOME=home, QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8")
        for name in ("XAUTHORITY", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR",
                     "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR"):
            env.pop(name, None)
        return env

    def stop(self):
        if getattr(self, "connection", None):
            self.connection.close()
        stop_process(self.process)


def stop_process(process, grace=5.0):
    """Ends a process this harness started, and only that one."""
    if process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def cpu_ns(pid):
    """Time on a CPU of every thread of a process so far, in nanoseconds."""
    total = 0
    task_dir = f"/proc/{pid}/task"
    for tid in os.listdir(task_dir):
        try:
            with open(f"{task_dir}/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def peak_resident_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise Failure(f"no VmHWM for process {pid}")
