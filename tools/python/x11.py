"""The part of Xlib over ctypes that the end-to-end suite and the benchmarks share.

Both read the screen straight from the X server (XGetImage) rather than
through a helper program. Each declares on the same library the further calls
it makes (e2e/xlib.py, bench/xserver.py); the entry scripts put this folder on
the module path.
"""

import ctypes
import ctypes.util
import functools

ZPIXMAP = 2
ALL_PLANES = ctypes.c_ulong(-1).value


class ScreenError(Exception):
    pass


class _ImageFunctions(ctypes.Structure):
    _fields_ = [(name, ctypes.c_void_p) for name in
                ("create_image", "destroy_image", "get_pixel", "put_pixel", "sub_image",
                 "add_pixel")]


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("f", _ImageFunctions)]


def declare(lib, name, restype, *argtypes):
    """One function of a C library, with the types ctypes must convert."""
    function = getattr(lib, name)
    function.restype = restype
    function.argtypes = list(argtypes)
    return function


@functools.lru_cache(maxsize=None)
def library():
    """libX11 with the calls of this module declared; loading it makes no Xlib call,
    so a harness may still call XInitThreads first."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    d = ctypes.c_void_p
    declare(x11, "XOpenDisplay", d, ctypes.c_char_p)
    declare(x11, "XCloseDisplay", ctypes.c_int, d)
    declare(x11, "XDefaultRootWindow", ctypes.c_ulong, d)
    declare(x11, "XSync", ctypes.c_int, d, ctypes.c_int)
    declare(x11, "XGetImage", ctypes.POINTER(_XImage), d, ctypes.c_ulong, ctypes.c_int,
            ctypes.c_int, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int)
    declare(x11, "XDestroyImage", ctypes.c_int, ctypes.POINTER(_XImage))
    return x11


class Connection:
    """One connection to an X server, for one thread."""

    def __init__(self, display):
        self.x11 = library()
        self.handle = self.x11.XOpenDisplay(display.encode())
        if not self.handle:
            raise ScreenError(f"cannot open the X display {display}")
        self.root = self.x11.XDefaultRootWindow(self.handle)

    def close(self):
        if self.handle:
            self.x11.XCloseDisplay(self.handle)
            self.handle = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def grab(self, x, y, width, height):
        """The pixels of a screen rectangle, row after row, 4 bytes each (blue, green, red, pad)."""
        x11 = self.x11
        image = x11.XGetImage(self.handle, self.root, x, y, width, height, ALL_PLANES, ZPIXMAP)
        if not image:
            raise ScreenError(f"the X server gave no image of the screen at {x},{y} "
                              f"{width}x{height}")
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
        row = width * 4
        if stride == row:
            return raw
        return b"".join(raw[i * stride:i * stride + row] for i in range(height))
