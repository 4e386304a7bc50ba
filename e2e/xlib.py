"""The few Xlib calls that no command-line tool makes the way the suite needs.

- Screenshots straight from the server (XGetImage, as ImageMagick's import
  does), without starting a process each time: on a busy machine a poll must
  stay cheap, or the waits would measure the suite rather than the program.
- A keyboard that has the French accented letters on keys of their own.
- The window manager's polite close request, WM_DELETE_WINDOW.
- Whether a keyboard light such as Num Lock is on.
"""

import ctypes
import ctypes.util
import functools
import struct
import zlib

ZPIXMAP = 2
ALL_PLANES = 0xFFFFFFFFFFFFFFFF
CLIENT_MESSAGE = 33

FRENCH_LETTERS = "éèêëàâçîïôùûüÉÈÀÇ"


class ScreenError(Exception):
    pass


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


@functools.lru_cache(maxsize=None)
def _library():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    # Several scenarios talk to their own servers from their own threads.
    x11.XInitThreads()
    signatures = {
        "XOpenDisplay": (ctypes.c_void_p, [ctypes.c_char_p]),
        "XCloseDisplay": (ctypes.c_int, [ctypes.c_void_p]),
        "XDefaultRootWindow": (ctypes.c_ulong, [ctypes.c_void_p]),
        "XFlush": (ctypes.c_int, [ctypes.c_void_p]),
        "XSync": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_int]),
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
        "XGetImage": (ctypes.POINTER(_XImage),
                      [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]),
        "XDestroyImage": (ctypes.c_int, [ctypes.POINTER(_XImage)]),
        "XkbGetNamedIndicator": (ctypes.c_int,
                                 [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_int),
                                  ctypes.POINTER(ctypes.c_int), ctypes.c_void_p,
                                  ctypes.c_void_p]),
    }
    for name, (restype, argtypes) in signatures.items():
        function = getattr(x11, name)
        function.restype = restype
        function.argtypes = argtypes
    return x11


class Connection:
    """One connection to an X server, for one thread."""

    def __init__(self, display):
        self.x11 = _library()
        self.handle = self.x11.XOpenDisplay(display.encode())
        if not self.handle:
            raise ScreenError(f"cannot open the X display {display}")

    def close(self):
        if self.handle:
            self.x11.XCloseDisplay(self.handle)
            self.handle = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def screenshot(self, width, height):
        """The top left width x height pixels of the screen, as 8-bit RGB bytes."""
        x11 = self.x11
        image = x11.XGetImage(self.handle, x11.XDefaultRootWindow(self.handle), 0, 0,
                              width, height, ALL_PLANES, ZPIXMAP)
        if not image:
            raise ScreenError("the X server gave no image of the screen")
        try:
            info = image.contents
            if (info.bits_per_pixel != 32 or info.byte_order != 0
                    or (info.red_mask, info.green_mask, info.blue_mask)
                    != (0xFF0000, 0x00FF00, 0x0000FF)):
                raise ScreenError("the screen's pixels are not 24-bit colour in 32-bit words")
            stride = info.bytes_per_line
            raw = ctypes.string_at(info.data, stride * height)
        finally:
            x11.XDestroyImage(image)
        if stride != width * 4:
            raw = b"".join(raw[row * stride:row * stride + width * 4] for row in range(height))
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
