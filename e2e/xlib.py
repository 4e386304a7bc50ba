"""The few Xlib calls that no command-line tool makes the way the suite needs.

- Screenshots straight from the server (XGetImage, as ImageMagick's import
  does, through tools/python/x11.py, which the benchmarks share), without
  starting a process each time: on a busy machine a poll must stay cheap, or
  the waits would measure the suite rather than the program.
- A keyboard that has the French accented letters on keys of their own.
- The window manager's polite close request, WM_DELETE_WINDOW.
- Whether a keyboard light such as Num Lock is on.
"""

import ctypes
import functools
import struct
import zlib

import x11 as _x11
from x11 import ScreenError  # noqa: F401  the callers catch it as xlib.ScreenError

CLIENT_MESSAGE = 33

FRENCH_LETTERS = "éèêëàâçîïôùûüÉÈÀÇ"


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


@functools.lru_cache(maxsize=None)
def _library():
    x11 = _x11.library()
    # Several scenarios talk to their own servers from their own threads.
    x11.XInitThreads()
    signatures = {
        "XFlush": (ctypes.c_int, [ctypes.c_void_p]),
        "XFree": (ctypes.c_int, [ctypes.c_void_p]),
        "XDisplayKeycodes": (ctypes.c_int, [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ctypes.c_int)]),
        "XGetKeyboardMapping": (ctypes.POINTER(ctypes.c_ulong),
                                [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                 ctypes.POINTER(ctypes.c_int)]),
        "XChangeKeyboardMapping": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                  ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]),
        "XInternAtom": (ctypes.c_ulong, [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]),
        "XSendEvent": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                      ctypes.c_long, ctypes.c_void_p]),
        "XkbGetNamedIndicator": (ctypes.c_int,
                                 [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_int),
                                  ctypes.POINTER(ctypes.c_int), ctypes.c_void_p,
                                  ctypes.c_void_p]),
    }
    for name, (restype, argtypes) in signatures.items():
        _x11.declare(x11, name, restype, *argtypes)
    return x11


class Connection(_x11.Connection):
    """One connection to an X server, for one thread."""

    def __init__(self, display):
        _library()  # before the first connection: threads, and the calls below
        super().__init__(display)

    def screenshot(self, width, height):
        """The top left width x height pixels of the screen, as 8-bit RGB bytes."""
        raw = self.grab(0, 0, width, height)
        rgb = bytearray(width * height * 3)
        rgb[0::3] = raw[2::4]
        rgb[1::3] = raw[1::4]
        rgb[2::3] = raw[0::4]
        return bytes(rgb)

    def give_french_letters(self):
        """Put the accented letters of French on keys of their own, as on a French keyboard.

        Without this, xdotool types such a letter by rebinding a spare key for
        a moment, and a program may read the key before it sees the binding.
        """
        x11 = self.x11
        first, last = ctypes.c_int(), ctypes.c_int()
        x11.XDisplayKeycodes(self.handle, ctypes.byref(first), ctypes.byref(last))
        count = last.value - first.value + 1
        per_key = ctypes.c_int()
        table = x11.XGetKeyboardMapping(self.handle, first.value, count, ctypes.byref(per_key))
        free = [first.value + k for k in range(count)
                if not any(table[k * per_key.value + i] for i in range(per_key.value))]
        x11.XFree(table)
        # xdotool still needs one spare key for anything else.
        if len(free) < len(FRENCH_LETTERS) + 1:
            raise ScreenError(f"the X server has only {len(free)} spare keys")
        for keycode, letter in zip(free, FRENCH_LETTERS):
            keysym = (ctypes.c_ulong * 1)(ord(letter))  # Latin-1 keysyms are the code points
            x11.XChangeKeyboardMapping(self.handle, keycode, 1, keysym, 1)
        x11.XSync(self.handle, 0)

    def indicator(self, name):
        """Whether the keyboard's light of that name ("Num Lock", "Caps Lock") is on."""
        x11 = self.x11
        atom = x11.XInternAtom(self.handle, name.encode(), 0)
        index, state = ctypes.c_int(), ctypes.c_int()
        if not x11.XkbGetNamedIndicator(self.handle, atom, ctypes.byref(index),
                                        ctypes.byref(state), None, None):
            raise ScreenError(f"the keyboard has no light named {name!r}")
        return bool(state.value)

    def ask_to_close(self, window):
        """Ask a window to close as a window manager would: WM_DELETE_WINDOW.

        xdotool's windowclose destroys the window instead, which would skip
        the program's own closing steps.
        """
        x11 = self.x11
        event = _Event()
        event.xclient.type = CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(self.handle, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(self.handle, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(self.handle, window, 0, 0, ctypes.byref(event)):
            raise ScreenError("the X server refused the close request")
        x11.XFlush(self.handle)


def png(width, height, rgb):
    """An RGB picture as the bytes of a PNG file."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    row = width * 3
    scanlines = b"".join(b"\0" + rgb[y * row:(y + 1) * row] for y in range(height))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(scanlines, 6))
            + chunk(b"IEND", b""))
