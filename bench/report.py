#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026-2027 Tivrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the one table of the benchmarks from the measurements of
bench_window (headless) and desktop.py (under Xvfb), and exits with status 1
when a figure misses its target.

Usage: report.py WINDOW.json DESKTOP.json
"""

import datetime
import json
import math
import os
import platform
import statistics
import sys

GROWTH_PER_10X = 12.0
START_RATIO = 1.0        # first paint against the start floor's
MEMORY_MB = 4            # peak resident memory above the start floor's
FRAME_US = 16_000        # one frame at 60 Hz


class Table:
    def __init__(self):
        self.rows = []

    def add(self, figure, value, floor, ratio, target, ok):
        self.rows.append((figure, value, floor, ratio, target,
                          "-" if ok is None else "PASS" if ok else "FAIL"))

    @property
    def failed(self):
        return [r for r in self.rows if r[5] == "FAIL"]

    def print(self):
        head = ("Figure", "Value", "Floor", "Ratio", "Target", "Result")
        widths = [max(len(str(r[i])) for r in self.rows + [head]) for i in range(6)]
        line = "  ".join("{:<%d}" % widths[0] if i == 0 else "{:>%d}" % widths[i]
                         for i in range(6))
        print(line.format(*head))
        print("  ".join("-" * w for w in widths))
        for r in self.rows:
            print(line.format(*r))


def med(values):
    return statistics.median(values)


def fmt_us(us):
    return f"{us / 1000:.2f} ms" if us >= 1000 else f"{us:.1f} us"


def desktop_rows(t, d):
    cold_p = med(r["ms"] for r in d["cold"]["program"])
    cold_f = med(r["ms"] for r in d["cold"]["floor"])
    n = len(d["cold"]["program"])
    t.add(f"cold start to first paint (median of {n})", f"{cold_p:.0f} ms", f"{cold_f:.0f} ms",
          f"{cold_p / cold_f:.2f}x", f"<= {START_RATIO}x floor", cold_p <= START_RATIO * cold_f)

    mem_p = med(r["vmhwm_kb"] for r in d["cold"]["program"]) / 1024
    mem_f = med(r["vmhwm_kb"] for r in d["cold"]["floor"]) / 1024
    t.add(f"peak resident memory, VmHWM (median of {n})", f"{mem_p:.1f} MB", f"{mem_f:.1f} MB",
          f"{mem_p - mem_f:+.1f} MB", f"<= floor + {MEMORY_MB} MB", mem_p <= mem_f + MEMORY_MB)

    for label, title, limit in (("entry", "entry screen", 5), ("series", "play screen, series", 30),
                                ("end", "end panel", 5)):
        windows = d[label]
        p = med(w["total"] for w in windows["program"])
        b = med(w["total"] for w in windows["floor"])
        pp = med(w["program"] for w in windows["program"])
        px = med(w["server"] for w in windows["program"])
        k = len(windows["program"])
        t.add(f"idle CPU + X, {title} (median of {k} x {windows['seconds']} s)",
              f"{p:.1f} ms/10 s", f"{b:.1f} ms/10 s", f"{pp:.1f} + X {px:.1f}",
              f"<= {limit} ms/10 s", p <= limit)

    clock = d["clock"]["program"]
    floor = d["clock"]["floor"]
    t.add("series clock: Commencer to the end box (1 run)", f"{clock:.4f} s", f"{floor:.4f} s",
          f"{(clock - 100) * 1000:+.1f} ms", "100 s +/- 50 ms", abs(clock - 100) <= 0.050)


def window_rows(t, w):
    by = {r["name"]: r for r in w}
    floor = by["floor.update"]["value"]
    for name, title in (("proposer", "proposer (with montrer)"),
                        ("verifier.right", "verifier, right answer"),
                        ("verifier.wrong", "verifier, wrong answer")):
        r = by["handler." + name]
        t.add(f"{title} + repaint (median of {r['runs']})", fmt_us(r["value"]), fmt_us(floor),
              f"{r['value'] / floor:.1f}x", "< 1 frame (16 ms)", r["value"] < FRAME_US)

    # Growth is judged on the time the calls spend on the CPU: on a machine
    # shared with other jobs, the longer a call, the more often it waits for
    # its turn, which would show as growth that the code does not have.
    def growth(op, floor_op, sizes, unit):
        previous = None
        for size in sizes:
            r = by[f"{op}.{size}"]
            f = by[f"{floor_op}.{size}"]["cpu"]
            if previous is None:
                ratio, ok = "base", None
            else:
                per10 = (r["cpu"] / previous[1]) ** (1 / math.log10(size / previous[0]))
                ratio, ok = f"{per10:.1f}x per 10x", per10 <= GROWTH_PER_10X
            t.add(f"{op}, {size:,} {unit}, CPU (median of {r['runs']})", fmt_us(r["cpu"]),
                  fmt_us(f), ratio, f"<= {GROWTH_PER_10X:.0f}x per 10x", ok)
            previous = (size, r["cpu"])

    growth("chargeinfos", "read", (1000, 10000), "lines")
    growth("enregistrer", "replace", (1000, 10000), "lines")

    # A series' end with its detail, beside a school year of detail: what the
    # pupil waits for, on the wall clock, against the same call without the
    # detail; its CPU time beside it.
    r = by["enregistrer.detail.10000"]
    f = by["replace.detail.10000"]
    plain = by["enregistrer.10000"]
    title = f"enregistrer, 10,000 lines and a year of detail (median of {r['runs']})"
    t.add(title, fmt_us(r["value"]), fmt_us(f["value"]),
          f"{(r['value'] - plain['value']) / 1000:+.2f} ms", "<= without + 16 ms",
          r["value"] <= plain["value"] + FRAME_US)
    t.add(f"enregistrer, 10,000 lines and a year of detail, CPU (median of {r['runs']})",
          fmt_us(r["cpu"]), fmt_us(f["cpu"]), f"{(r['cpu'] - plain['cpu']) / 1000:+.2f} ms",
          "", None)

    growth("Toutdebut", "listnames", (100, 1000), "pupils")

    # The largest file the reader accepts, of two-byte lines; judged on the
    # CPU, as the growth above.
    r = by["chargeinfos.largest"]
    t.add(f"chargeinfos, 4 MiB of 2-byte lines, CPU (median of {r['runs']})", fmt_us(r["cpu"]),
          "", "", "< 500 ms", r["cpu"] < 500_000)
    t.add("chargeinfos, 4 MiB of 2-byte lines, wall clock", fmt_us(r["value"]), "", "", "", None)
    for kind in ("resident", "peak"):
        mb = by[f"chargeinfos.largest.{kind}"]["value"]
        t.add(f"chargeinfos, 4 MiB of 2-byte lines, {kind} memory above the window",
              f"{mb:.0f} MB", "", "", "< 100 MB", mb < 100)


def main():
    with open(sys.argv[1]) as f:
        window = json.load(f)
    with open(sys.argv[2]) as f:
        desktop = json.load(f)
    t = Table()
    desktop_rows(t, desktop)
    window_rows(t, window)
    now = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
    before = " ".join(f"{x:.2f}" for x in desktop["load_before"])
    after = " ".join(f"{x:.2f}" for x in desktop["load_after"])
    print(f"Calcul mental benchmarks, {now}, {platform.node()}, {os.cpu_count()} CPUs, "
          f"load average {before} before, {after} after; desktop session at niceness "
          f"{desktop['niceness']}")
    if desktop.get("quick"):
        print("TRIAL RUN: idle windows shortened (--quick); not a valid table")
    print()
    t.print()
    failed = t.failed
    print()
    if failed or desktop.get("quick"):
        print(f"{len(failed)} target(s) missed: " + "; ".join(r[0] for r in failed))
        return 1
    print("every target met")
    return 0


if __name__ == "__main__":
    sys.exit(main())
