"""Windows on an X display of a test's own: a private Xvfb, the real pointer (xdotool),
screenshots and their pixels, and the top-level windows of a class (tools/wintool.exe)."""
import os
import re
import shutil
import subprocess
import time
import unittest
from collections import Counter
from pathlib import Path

HAVE_SCREEN_TOOLS = bool(shutil.which("xdotool") and shutil.which("import") and shutil.which("Xvfb"))


def start_display(test: unittest.TestCase, screen="1024x768x24") -> str:
    """A private Xvfb, ended with the test; returns its DISPLAY value."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp"],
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
