#!/usr/bin/env python3
"""Input-to-screen latency of the program under Xvfb, beside a bare Qt floor.

Each sample sends one input with XTest and takes the time from sending it to
the first drawing of the server (DAMAGE on the root window) in the affected
rectangles after which those rectangles show what the input must bring:

- pointer enter on a cover: the card shows through it;
- a digit key: the digit is drawn in the answer field;
- Return on a right answer: both covers open and the number on the gauge
  changes;
- Return on a wrong answer: "NON" and the right sum show.

The floor, bench/bare_latency.cpp, swaps a 240 x 240 picture when the pointer
enters it, echoes keys in a field like the answer field, and on Return opens
two such pictures and either writes the next number into a label (a right
answer's gauge) or shows two labels like "NON" and the sum (a wrong answer);
it runs on an X server of its own and is measured in the same way, its
samples taken between the program's, so that both meet the same moments of
the machine.

The program runs in several copies, each on an X server of its own, and the
harness goes from one to the next: a copy waits out the pause after an
answer (0.7 s after a right one, 2.8 s after a wrong one) while the others
are measured. Only one input is in flight at any time. Each copy plays
series after series ("Continuer" at each end), and the time from the click
on the start picture to the end box is kept for every series.

Usage: latency.py --program P --floor F --out OUT.json [--samples N] [--copies K]
                  [--evidence FOLDER]
"""

import argparse
import functools
import json
import os
import shutil
import subprocess
import tempfile
import time

from xbench import (Failure, Screen, layout, locate, near, open_play_screen, raise_priority,
                    run_harness, say, wait_until)
from report import percentile
from xharness import HEIGHT, WIDTH, DamageWatcher, MapWatcher, save_png, stop_process

SERIES = 100.0
# No answer is started this close to the end of a series.
SERIES_MARGIN = 5.0
# The pause after an answer, a little less than its 7 ticks.
PAUSE = {"right": 0.65, "wrong": 2.75}
# Where the screen is kept when an expected drawing does not come.
EVIDENCE = {"folder": None}


# Pixels of a colour, found in C rather than one by one: a rectangle's raw
# pixels (blue, green, red, pad) become one bit per pixel, at bit 32 * i.

@functools.lru_cache(maxsize=None)
def _table(low, high):
    return bytes(1 if low <= v <= high else 0 for v in range(256))


@functools.lru_cache(maxsize=None)
def _words(count):
    return int.from_bytes(b"\1\0\0\0" * count, "little")


class Colours:
    """A range of red, green and blue."""

    def __init__(self, red=(0, 255), green=(0, 255), blue=(0, 255)):
        self.tables = (_table(*blue), _table(*green), _table(*red))

    def bits(self, raw):
        b, g, r = (int.from_bytes(raw.translate(t), "little") for t in self.tables)
        return b & (g >> 8) & (r >> 16) & _words(len(raw) // 4)


BLUE_TEXT = Colours(red=(0, 119), green=(0, 119), blue=(151, 255))
BLACK = Colours(red=(0, 49), green=(0, 49), blue=(0, 49))
RED = Colours(red=(201, 255), green=(0, 59), blue=(0, 59))
GREEN = Colours(red=(0, 59), green=(201, 255), blue=(0, 59))


class Region:
    """The pixels of one rectangle of the screen, read at one moment."""

    def __init__(self, connection, rect):
        self.rect = rect
        self.raw = connection.grab(*rect)

    def rgb(self, dx, dy):
        i = (dy * self.rect[2] + dx) * 4
        b, g, r = self.raw[i:i + 3]
        return (r, g, b)

    def bits(self, colours):
        return colours.bits(self.raw)

    def count(self, colours):
        return self.bits(colours).bit_count()


def new_text(before, region, colours=BLUE_TEXT):
    """Whether text was drawn since `before`: new pixels across several columns,
    which a caret (one column) blinking on or off is not."""
    new = region.bits(colours) & ~before
    if new.bit_count() < 30:
        return False
    columns = set()
    while new and len(columns) < 6:
        low = new & -new
        columns.add((low.bit_length() - 1) // 32 % region.rect[2])
        new ^= low
    return len(columns) >= 6


def overlaps(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def latency(screen, watcher, send, rects, done, timeout=3.0):
    """Seconds from send() to the first drawing in rects after which done(regions)
    holds, and those regions."""
    connection = screen.connection
    watcher.drain()
    start = time.monotonic()
    send()
    deadline = start + timeout
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            kept = ""
            if EVIDENCE["folder"]:
                path = os.path.join(EVIDENCE["folder"], "latency-failure.png")
                save_png(path, WIDTH, HEIGHT, connection.screenshot())
                kept = f" (screen kept in {path})"
            raise Failure(f"on {screen.display}, nothing expected was drawn in {rects} "
                          f"within {timeout:.0f} s of the input{kept}")
        watcher.wait(left)
        drawn = [t for t, area in watcher.drain() if any(overlaps(area, r) for r in rects)]
        if drawn:
            regions = [Region(connection, r) for r in rects]
            if done(regions):
                return drawn[0] - start, regions


class Floor:
    """The bare program: a picture that opens under the pointer, a field that
    echoes keys, two pictures and a label that Return opens and shows."""

    OPEN = (255, 252, 252)
    CLOSED = (226, 255, 0)

    def __init__(self, executable, home):
        self.screen = Screen()
        self.process = self.screen.launch([executable], home, stdout=subprocess.PIPE)
        places = {}
        while len(places) < 6:
            line = self.process.stdout.readline().decode()
            if not line:
                raise Failure(f"{executable} ended before it said where its widgets lie")
            name, *numbers = line.split()
            places[name] = tuple(int(n) for n in numbers)
        x, y, w, h = places["picture"]
        self.picture = (x, y, w, h)
        self.outside = (x + w + 40, y + h // 2)
        x, y, w, h = places["field"]
        self.field = (x + 6, y + 6, w - 12, h - 12)
        self.second = places["second"]
        self.verdict = places["verdict"]
        self.sum = places["sum"]
        self.score = places["score"]
        self.watcher = DamageWatcher(self.screen.display)
        self.samples = {"enter": [], "key": [], "right": [], "wrong": []}
        self.screen.connection.move(*self.outside)
        wait_until("the bare program's picture", lambda: self.shows(self.CLOSED))
        self.empty = Region(self.screen.connection, self.field).bits(BLUE_TEXT)

    def shows(self, colour, region=None):
        region = region or Region(self.screen.connection, self.picture)
        return all(near(region.rgb(dx, dy), colour, 6) for dx, dy in layout.COVER_PROBES)

    def step(self):
        connection = self.screen.connection
        counts = [len(self.samples[k]) for k in ("enter", "key", "right", "wrong")]
        if min(counts[2:]) < counts[1]:
            self.answer("right" if counts[2] <= counts[3] else "wrong")
        elif counts[0] <= counts[1]:
            x, y, w, h = self.picture
            seconds, _ = latency(self.screen, self.watcher,
                                 lambda: connection.move(x + w // 2, y + h // 2, sync=False),
                                 [self.picture], lambda r: self.shows(self.OPEN, r[0]))
            self.samples["enter"].append(seconds)
            connection.move(*self.outside)
            wait_until("the bare picture to close", lambda: self.shows(self.CLOSED), interval=0.005)
        else:
            seconds, _ = latency(self.screen, self.watcher,
                                 lambda: connection.key("7", sync=False),
                                 [self.field], lambda r: new_text(self.empty, r[0]))
            self.samples["key"].append(seconds)
            connection.key("BackSpace")
            wait_until("the bare field to empty",
                       lambda: not Region(connection, self.field).bits(BLUE_TEXT) & ~self.empty,
                       interval=0.005)

    def answer(self, kind):
        """Return: both pictures open, and the score changes (right) or "NON" and
        the sum show (wrong); Return again undoes it. The program takes the two
        kinds in turn, right first."""
        connection = self.screen.connection
        if kind == "right":
            before = Region(connection, self.score).bits(BLACK)
            rects = [self.picture, self.second, self.score]
            shown = lambda r: (before ^ r[2].bits(BLACK)).bit_count() > 10  # noqa: E731
        else:
            rects = [self.picture, self.second, self.verdict, self.sum]
            shown = lambda r: r[2].count(RED) > 150 and r[3].count(GREEN) > 60  # noqa: E731
        seconds, _ = latency(self.screen, self.watcher,
                             lambda: connection.key("Return", sync=False), rects,
                             lambda r: (self.shows(self.OPEN, r[0]) and self.shows(self.OPEN, r[1])
                                        and shown(r)))
        self.samples[kind].append(seconds)
        connection.key("Return")
        wait_until("the bare answer to go",
                   lambda: (self.shows(self.CLOSED)
                            and self.shows(self.CLOSED, Region(connection, self.second))
                            and not Region(connection, self.verdict).count(RED)),
                   interval=0.005)

    def stop(self):
        self.watcher.close()
        stop_process(self.process)
        self.screen.stop()


class Player:
    """One copy of the program on its own X server, answering problem after problem."""

    def __init__(self, executable, home, name):
        self.screen = Screen()
        self.process = self.screen.launch([executable], home)
        wait_until("the program's entry screen", lambda: self.try_locate(), timeout=30)
        self.window = open_play_screen(self.screen, name)
        w = self.window
        self.covers = [w.rect(left, layout.CARD_TOP, 240, 240) for left in layout.CARD_LEFTS]
        e = layout.EDIT1
        self.field = w.rect(e[0] + 6, e[1] + 6, e[2] - 12, e[3] - 12, layout.PANEL1)
        g = layout.GAUGE
        self.gauge = w.rect(g[0] + 3, g[1] + 3, g[2] - 6, g[3] - 6, layout.PANEL2)
        self.non = w.rect(*layout.LABEL3)
        self.sum = w.rect(layout.LABEL2[0], layout.LABEL2[1], 70, layout.LABEL2[3])
        self.neutral = w.at(*layout.NEUTRAL)
        self.watcher = DamageWatcher(self.screen.display)
        self.maps = MapWatcher(self.screen.display)
        self.ready_at = 0.0
        self.ending = False
        self.clock = []    # seconds from the click on the start picture to the end box
        self.series = 0    # series ended
        self.begin_series()

    def try_locate(self):
        try:
            return locate(self.screen.connection)
        except Failure:
            return None

    def grab(self, rect):
        return Region(self.screen.connection, rect)

    def cover(self, region):
        """'open', 'closed' or None."""
        colours = [region.rgb(dx, dy) for dx, dy in layout.COVER_PROBES]
        if all(near(c, layout.CARD_FACE, 6) for c in colours):
            return "open"
        if all(near(c, layout.COVER_CLOSED, 6) for c in colours):
            return "closed"
        return None

    def card_value(self, region):
        dots = {(dx, dy) for dx, dy in layout.DOT_OFFSETS if layout.is_black(*region.rgb(dx, dy))}
        for value, face in layout.DIE_FACES.items():
            if dots == face:
                return value
        raise Failure(f"the card shows dots at {sorted(dots)}, which is no die face")

    def problem_waiting(self):
        """Closed covers, an empty white field and no "NON": the next problem waits."""
        field = self.grab(self.field)
        return (all(self.cover(self.grab(c)) == "closed" for c in self.covers)
                and not field.count(BLUE_TEXT) and near(field.rgb(2, 2), layout.WHITE, 3)
                and not self.grab(self.non).count(RED))

    def begin_series(self):
        self.maps.drain()
        self.screen.connection.click(*self.window.centre(layout.COMMENCER))
        self.started = time.monotonic()
        self.screen.connection.move(*self.neutral)
        wait_until("the first problem of a series", self.problem_waiting, timeout=5, interval=0.01)

    def box_shown(self):
        """Whether the end box of the series is up; the first time, its time is kept."""
        if len(self.clock) == self.series:
            maps = self.maps.drain()
            if maps:
                self.clock.append(maps[0][0] - self.started)
            elif time.monotonic() - self.started > SERIES + 30:
                raise Failure(f"no end box on {self.screen.display} 130 s into a series")
        return len(self.clock) > self.series

    def next_series(self):
        """Close the end box, "Continuer", and the next series."""
        connection = self.screen.connection
        time.sleep(0.3)
        connection.key("Return")
        w = self.window
        panel = w.at(layout.FINI[0] + 20, layout.FINI[1] + 40)
        wait_until("the end panel", lambda: near(connection.rgb(*panel), layout.END_GREEN))
        connection.click(*w.centre(layout.BITBTN2, layout.FINI))
        wait_until("the start picture after Continuer",
                   lambda: not near(connection.rgb(*panel), layout.END_GREEN))
        time.sleep(0.3)
        self.series += 1
        self.begin_series()

    def end_series(self):
        """Once the end box is up: the next series."""
        if not self.box_shown():
            self.ready_at = time.monotonic() + 0.01
            return
        self.next_series()
        self.ending = False
        self.ready_at = time.monotonic()

    def step(self, samples, kind):
        """One step of this copy: an answer of that kind when a problem waits."""
        if self.ending:
            self.end_series()
            return None
        if time.monotonic() - self.started > SERIES - SERIES_MARGIN:
            self.ending = True
            return None
        if not self.problem_waiting():
            self.ready_at = time.monotonic() + 0.01
            return None
        if kind == "right":
            self.answer_right(samples)
        else:
            self.answer_wrong(samples)
        self.ready_at = time.monotonic() + PAUSE[kind]
        return kind

    def peek(self, card, samples):
        connection = self.screen.connection
        x, y = self.window.card_point(card, 120, 120)
        seconds, regions = latency(self.screen, self.watcher,
                                   lambda: connection.move(x, y, sync=False),
                                   [self.covers[card]], lambda r: self.cover(r[0]) == "open")
        samples["enter"].append(seconds)
        value = self.card_value(regions[0])
        connection.move(*self.neutral)
        wait_until("a cover to close", lambda: self.cover(self.grab(self.covers[card])) == "closed",
                   interval=0.005)
        return value

    def type(self, text, samples):
        connection = self.screen.connection
        for digit in text:
            before = self.grab(self.field).bits(BLUE_TEXT)
            seconds, _ = latency(self.screen, self.watcher,
                                 lambda: connection.key(digit, sync=False),
                                 [self.field], lambda r: new_text(before, r[0]))
            samples["digit"].append(seconds)

    def answer_right(self, samples):
        total = self.peek(0, samples) + self.peek(1, samples)
        self.type(str(total), samples)
        before = self.grab(self.gauge).bits(BLACK)

        def verdict(regions):
            # The same number drawn again gives the same black pixels; "15" and
            # "16" differ by a few dozen.
            changed = (before ^ regions[2].bits(BLACK)).bit_count()
            return all(self.cover(r) == "open" for r in regions[:2]) and changed > 10

        seconds, regions = latency(self.screen, self.watcher,
                                   lambda: self.screen.connection.key("Return", sync=False),
                                   [*self.covers, self.gauge], verdict)
        if self.grab(self.non).count(RED):
            raise Failure(f"the right answer {total} was judged wrong")
        samples["right"].append(seconds)

    def answer_wrong(self, samples):
        # No two cards add up to 99.
        self.type("99", samples)
        seconds, _ = latency(self.screen, self.watcher,
                             lambda: self.screen.connection.key("Return", sync=False),
                             [self.non, self.sum],
                             lambda r: r[0].count(RED) > 150 and r[1].count(GREEN) > 60)
        samples["wrong"].append(seconds)

    def stop(self):
        for w in (self.watcher, self.maps):
            w.close()
        stop_process(self.process)
        self.screen.stop()


def measure(program, floor_program, copies, wanted):
    home = tempfile.mkdtemp(prefix="calcul-mental-latency-")
    started = []
    samples = {"enter": [], "digit": [], "right": [], "wrong": []}
    try:
        floor = Floor(floor_program, home)
        started.append(floor)
        niceness = raise_priority([floor.screen.pid, floor.process.pid], -10)
        players = []
        for i in range(copies):
            # Each copy has a home of its own; the program never makes a home.
            own = os.path.join(home, f"copy{i}")
            os.mkdir(own)
            player = Player(program, own, f"Banc{i}")
            started.append(player)
            players.append(player)
            raise_priority([player.screen.pid, player.process.pid], niceness)
        say(f"  {copies} copies of the program and the floor ready, niceness {niceness}")
        began = time.monotonic()
        reported = began

        def missing():
            return (any(len(v) < wanted for v in samples.values())
                    or any(len(v) < wanted for v in floor.samples.values()))

        while missing():
            now = time.monotonic()
            ready = [p for p in players if p.ready_at <= now]
            if ready:
                player = min(ready, key=lambda p: p.ready_at)
                kind = "right" if len(samples["right"]) <= len(samples["wrong"]) else "wrong"
                player.step(samples, kind)
            elif (min(len(v) for v in floor.samples.values())
                  <= max(len(v) for v in samples.values())):
                # The floor keeps pace with the program, in the gaps between its samples.
                floor.step()
            else:
                time.sleep(max(0.0, min(p.ready_at for p in players) - now))
            if now - reported > 20:
                reported = now
                say("  " + ", ".join(f"{k} {len(v)}" for k, v in samples.items())
                    + "; floor " + ", ".join(f"{k} {len(v)}" for k, v in floor.samples.items()))
        say(f"  latency samples taken in {time.monotonic() - began:.0f} s")
        return {"program": samples, "floor": floor.samples, "copies": copies,
                "niceness": niceness, "clock": [c for p in players for c in p.clock],
                "load_after": os.getloadavg()}
    finally:
        for thing in started:
            thing.stop()
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--samples", type=int, default=200)
    parser.add_argument("--copies", type=int, default=3)
    parser.add_argument("--evidence", help="where to keep the screen when a drawing does not come")
    args = parser.parse_args()
    EVIDENCE["folder"] = args.evidence
    results = measure(args.program, args.floor, args.copies, args.samples)
    for group in ("program", "floor"):
        for row, values in results[group].items():
            say(f"  {group:7} {row:6} p50 {percentile(values, 0.5) * 1000:6.2f} ms, "
                f"p99 {percentile(values, 0.99) * 1000:6.2f} ms ({len(values)})")
    with open(args.out, "w") as f:
        json.dump(results, f, indent=1)


if __name__ == "__main__":
    run_harness(main)
