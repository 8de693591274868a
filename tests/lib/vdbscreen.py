"""Windows on an X display of a test's own: a private Xvfb, the real pointer (xdotool),
screenshots and their pixels, and the top-level windows of a class (tools/wintool.exe)."""
import ctypes
import os
import re
import shutil
import subprocess
import time
import unittest
from collections import Counter
from pathlib import Path

HAVE_SCREEN_TOOLS = bool(shutil.which("xdotool") and shutil.which("import") and shutil.which("Xvfb"))


def start_display(test: unittest.TestCase, screen="1024x768x24", white_root=False) -> str:
    """A private Xvfb, ended with the test; returns its DISPLAY value. A white root tells a
    black window from the empty screen."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp"] +
                              (["-wr"] if white_root else []),
                              pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    # Xvfb writes the number, then a newline in a second write: closing the pipe before that
    # one arrives makes the write fail, which Xvfb takes as fatal and ends.
    received = b""
    while not received.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        received += chunk
    os.close(read_end)
    number = received.decode().strip()
    test.addCleanup(server.wait)
    test.addCleanup(server.kill)
    if not number:
        test.fail("Xvfb did not start")
    return ":" + number


def pixel(image: Path, x: int, y: int) -> str:
    """The colour of one pixel as #RRGGBB."""
    out = subprocess.run(["convert", str(image), "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"],
                         check=True, capture_output=True, text=True).stdout
    return re.search(r"#[0-9A-Fa-f]{6}", out).group(0).upper()


def region(image: Path, x: int, y: int, width: int, height: int) -> bytes:
    """The raw RGB bytes of a rectangle, for comparing two screenshots."""
    return subprocess.run(["convert", str(image), "-crop", f"{width}x{height}+{x}+{y}", "-depth", "8", "rgb:-"],
                          check=True, capture_output=True).stdout


def gray_rows(image: Path, x: int, y: int, width: int, height: int) -> list:
    """The rectangle as rows of 8-bit grey levels (0 black, 255 white)."""
    data = subprocess.run(["convert", str(image), "-crop", f"{width}x{height}+{x}+{y}", "-colorspace", "gray",
                           "-depth", "8", "gray:-"], check=True, capture_output=True).stdout
    return [list(data[row * width:(row + 1) * width]) for row in range(height)]


def luminance(rgb) -> float:
    """The relative luminance of an sRGB colour (r, g, b), 0 black to 1 white."""
    def linear(channel):
        c = channel / 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = rgb
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)


def contrast(a, b) -> float:
    """The contrast ratio of two colours, 1 to 21."""
    light, dark = sorted((luminance(a), luminance(b)), reverse=True)
    return (light + 0.05) / (dark + 0.05)


def ink_contrast(image: Path, x: int, y: int, width: int, height: int) -> float:
    """The contrast of what is drawn in a rectangle (a text, an edge) against the rectangle's
    background: the most common colour is the background, the ink the colour that differs most
    from it (a text's fully covered pixels, not its smoothed edges)."""
    data = region(image, x, y, width, height)
    pixels = Counter(tuple(data[i:i + 3]) for i in range(0, len(data), 3))
    background = pixels.most_common(1)[0][0]
    return max(contrast(background, colour) for colour in pixels)


def screenshot(display: str, path: Path) -> Path:
    path.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["import", "-window", "root", str(path)], check=True, env=dict(os.environ, DISPLAY=display))
    return path


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class FrameGrabber:
    """Screenshots of a display as fast as its server hands them out (Xlib directly, a few
    milliseconds a frame where `import` takes a tenth of a second): for what lasts one frame."""

    def __init__(self, display: str):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(_XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.connection = self.x11.XOpenDisplay(display.encode())
        if not self.connection:
            raise AssertionError(f"cannot open display {display}")
        self.root = self.x11.XDefaultRootWindow(self.connection)

    def close(self):
        self.x11.XCloseDisplay(self.connection)

    def grab(self, x: int, y: int, width: int, height: int) -> bytes:
        """The rectangle as 32-bit BGRX rows."""
        image = self.x11.XGetImage(self.connection, self.root, x, y, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise AssertionError("XGetImage failed")
        try:
            frame = image.contents
            if frame.bits_per_pixel != 32:
                raise AssertionError(f"{frame.bits_per_pixel} bits a pixel")
            rows = ctypes.string_at(frame.data, frame.bytes_per_line * height)
            return b"".join(rows[r * frame.bytes_per_line:r * frame.bytes_per_line + width * 4] for r in range(height))
        finally:
            self.x11.XDestroyImage(image)


def black_mask(frame: bytes) -> bytes:
    """One byte a pixel of a frame from FrameGrabber, 0 where the pixel is pure black."""
    count = len(frame) // 4
    ink = (int.from_bytes(frame[0::4], "little") | int.from_bytes(frame[1::4], "little") |
           int.from_bytes(frame[2::4], "little"))
    return ink.to_bytes(count, "little")


def xdotool(display: str, *args):
    """Runs xdotool on display once: a click must not be repeated."""
    result = subprocess.run(["xdotool", *map(str, args)], env=dict(os.environ, DISPLAY=display), capture_output=True,
                            text=True)
    if result.returncode != 0:
        raise AssertionError(f"xdotool {' '.join(map(str, args))} failed: {result.stderr.strip()}")


def click(display: str, x: int, y: int):
    xdotool(display, "mousemove", x, y)
    time.sleep(0.3)
    xdotool(display, "click", 1)


WINDOW_LINE = re.compile(r"(0x[0-9A-F]+) visible=(\d) rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+) owner=(0x[0-9A-F]+) "
                         r"exstyle=(0x[0-9A-F]+):(?: (.*))?$")


def windows_of_class(test, cls: str) -> list:
    """[{hwnd, visible, rect, owner, exstyle, caption}] of the top-level windows of class cls."""
    found = []
    for line in test.tool("windows", cls).stdout.splitlines():
        match = WINDOW_LINE.match(line.strip())
        if match:
            g = match.groups()
            found.append({"hwnd": g[0], "visible": g[1] == "1", "rect": tuple(map(int, g[2:6])), "owner": g[6],
                          "exstyle": int(g[7], 16), "caption": g[8] or ""})
    return found
