#!/usr/bin/env python3
"""The real program in a real window (run under xvfb-run): it opens the example project, and xdotool clicks a
strip, presses keys (Right arrow, 9, Escape) and drags the make strip's end handle. The program must stay up,
the screen must change where each step says, and the window must close cleanly at the end.

Usage: arrangement_window_test.py CORVEX PROJECT. With SCREENSHOT_DIR set, the screenshots are kept there.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TITLE = "Corvex V2.22"
# The colour-coding defaults the time line draws with (0xRRGGBB).
GRADIENT = (0xB5, 0x84, 0x3C)
MAKE = (0xC0, 0x50, 0x3A)


def shade(rgb, percent):
    """A colour moved `percent` of the way to white (positive) or black (negative), as the page shades."""
    to = 255 if percent >= 0 else 0
    return tuple(c + int((to - c) * abs(percent) / 100) for c in rgb)  # the page's integers round toward 0


MAKE_AUTOMATIC = shade(MAKE, -25)  # the make strip while its range follows the clips
MAKE_HANDLE = shade(MAKE, 40)


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def screenshot(path):
    run("import", "-window", "root", path)
    return Picture(subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout)


class Picture:
    """The pixels of a screenshot, read from a binary PPM."""

    def __init__(self, ppm):
        fields = ppm.split(maxsplit=4)  # P6, width, height, maximum, data
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = fields[4]

    def get(self, xy):
        x, y = xy
        if not (0 <= x < self.width and 0 <= y < self.height):
            return None
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])


def box_of(picture, colour, area=None):
    """The bounding box (left, top, right, bottom) of the pixels of `colour` inside `area`, or None."""
    left, top, right, bottom = area or (0, 0, picture.width, picture.height)
    target = bytes(colour)
    xs, ys = [], []
    for y in range(max(top, 0), min(bottom, picture.height)):
        row = picture.data[y * picture.width * 3:(y + 1) * picture.width * 3]
        start = 0
        while True:
            i = row.find(target, start)
            if i < 0:
                break
            start = i + 1
            if i % 3:
                continue
            x = i // 3
            if left <= x < right:
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1)


def differs(a, b, area):
    return any(a.get((x, y)) != b.get((x, y)) for x in range(area[0], area[2]) for y in range(area[1], area[3]))


def fail(message, proc, work):
    print("FAIL:", message)
    proc.poll()
    if proc.returncode is not None:
        print("corvex ended with", proc.returncode)
    print(open(os.path.join(work, "out.txt")).read())
    sys.exit(1)


def main():
    corvex, project = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp()
    shots = os.environ.get("SCREENSHOT_DIR") or work
    os.makedirs(shots, exist_ok=True)
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_DATA_HOME=os.path.join(work, "data"))
    out = open(os.path.join(work, "out.txt"), "w")
    proc = subprocess.Popen([corvex, project], env=env, stdout=out, stderr=subprocess.STDOUT)
    try:
        window = ""
        for _ in range(100):
            window = subprocess.run(["xdotool", "search", "--name", TITLE], capture_output=True, text=True).stdout
            if window.strip() or proc.poll() is not None:
                break
            time.sleep(0.2)
        if not window.strip():
            fail("no window appeared", proc, work)
        wid = window.split()[0]
        # A known place and size: the page is then laid out 1:1 at 1,024 pixels wide.
        run("xdotool", "windowmove", wid, "0", "0")
        run("xdotool", "windowsize", wid, "1024", "780")
        time.sleep(2.5)
        run("xdotool", "windowfocus", "--sync", wid)

        def shot(name):
            time.sleep(1.2)
            return screenshot(os.path.join(shots, name + ".png"))

        before = shot("1-opened")
        strip = box_of(before, GRADIENT, (0, 0, 1024, 780))
        if not strip:
            fail("the gradient's strip is not on the screen", proc, work)
        # The fields row lies above the lanes: the start of the current clip is shown there.
        fields = (0, strip[1] - 90, 1024, strip[1] - 40)

        # A click on the gradient's strip makes it the current clip: the fields show its start and size.
        cx, cy = (strip[0] + strip[2]) // 2, strip[3] - 3
        run("xdotool", "mousemove", str(cx), str(cy), "click", "1")
        clicked = shot("2-strip-clicked")
        if not differs(before, clicked, fields):
            fail("clicking the strip changed nothing in the fields", proc, work)

        # Right arrow moves the time to the next grid point: the time field and the time line move.
        run("xdotool", "key", "Right")
        right = shot("3-right-arrow")
        if not differs(clicked, right, fields):
            fail("the Right arrow did not move the time", proc, work)
        # 9 goes to the end of the current clip.
        run("xdotool", "key", "9")
        nine = shot("4-key-9")
        if not differs(right, nine, fields):
            fail("9 did not move the time", proc, work)
        run("xdotool", "key", "Escape")
        if proc.poll() is not None:
            fail("the program ended after Escape", proc, work)

        # Dragging the make strip's end handle to the left: the range no longer follows the clips (the strip
        # takes its own colour) and it ends earlier.
        make_box = box_of(nine, MAKE_AUTOMATIC) or box_of(nine, MAKE)
        handle = box_of(nine, MAKE_HANDLE, (make_box[2] - 20, make_box[1], make_box[2] + 20, make_box[3])) if make_box else None
        if not handle:
            fail("the make strip's end handle is not on the screen", proc, work)
        hx, hy = (handle[0] + handle[2]) // 2, (handle[1] + handle[3]) // 2
        run("xdotool", "mousemove", str(hx), str(hy), "mousedown", "1")
        for step in range(1, 11):
            run("xdotool", "mousemove", str(hx - 20 * step), str(hy))
            time.sleep(0.05)
        run("xdotool", "mouseup", "1")
        dragged = shot("5-make-strip-dragged")
        made = box_of(dragged, MAKE)
        if not made:
            fail("the dragged make strip did not take its own colour", proc, work)
        if not made[2] < make_box[2] - 100:
            fail(f"the make strip ends at {made[2]}, not earlier than {make_box[2]}", proc, work)
        if proc.poll() is not None:
            fail("the program ended during the test", proc, work)

        proc.send_signal(signal.SIGTERM)
        code = proc.wait(timeout=20)
        if code != 0:
            fail(f"the program ended with {code} after SIGTERM", proc, work)
        print("ok: strip click, Right, 9, Escape and the make-strip drag changed the page; closed cleanly")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        out.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
