#!/usr/bin/env python3
"""Prints the one table of the benchmarks from the measurements of
bench_window (headless) and desktop.py (under Xvfb), and exits with status 1
when a figure misses its target.

Usage: report.py WINDOW.json DESKTOP.json LATENCY.json
"""

import datetime
import json
import math
import os
import platform
import statistics
import sys

GROWTH_PER_10X = 12.0
LATENCY_RATIO = 1.5      # p50 against the floor's
LATENCY_P99_MS = 16.0    # one frame at 60 Hz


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
    cold_b = med(r["ms"] for r in d["cold"]["bare"])
    n = len(d["cold"]["program"])
    t.add(f"cold start to first paint (median of {n})", f"{cold_p:.0f} ms", f"{cold_b:.0f} ms",
          f"{cold_p / cold_b:.2f}x", "<= 1.8x floor", cold_p <= 1.8 * cold_b)

    mem_p = med(r["vmhwm_kb"] for r in d["cold"]["program"]) / 1024
    mem_b = med(r["vmhwm_kb"] for r in d["cold"]["bare"]) / 1024
    t.add(f"peak resident memory, VmHWM (median of {n})", f"{mem_p:.1f} MB", f"{mem_b:.1f} MB",
          f"+{mem_p - mem_b:.1f} MB", "<= floor + 12 MB", mem_p <= mem_b + 12)

    for label, title, limit in (("entry", "entry screen", 5), ("series", "play screen, series", 30),
                                ("end", "end panel", 5)):
        windows = d[label]
        p = med(w["total"] for w in windows["program"])
        b = med(w["total"] for w in windows["bare"])
        pp = med(w["program"] for w in windows["program"])
        px = med(w["server"] for w in windows["program"])
        k = len(windows["program"])
        t.add(f"idle CPU + X, {title} (median of {k} x {windows['seconds']} s)",
              f"{p:.1f} ms/10 s", f"{b:.1f} ms/10 s", f"{pp:.1f} + X {px:.1f}",
              f"<= {limit} ms/10 s", p <= limit)

    clock = d["clock"]["program"]
    bare = d["clock"]["bare"]
    t.add("series clock: Commencer to the end box (1 run)", f"{clock:.4f} s", f"{bare:.4f} s",
          f"{(clock - 100) * 1000:+.1f} ms", "100 s +/- 50 ms", abs(clock - 100) <= 0.050)


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def latency_rows(t, lat):
    def ms(values):
        return percentile(values, 0.5) * 1000, percentile(values, 0.99) * 1000

    def row(title, values, floor, ok_wanted=True):
        p50, p99 = ms(values)
        f50, f99 = ms(floor)
        t.add(f"latency, {title} (p50 / p99 of {len(values)})", f"{p50:.2f} / {p99:.1f} ms",
              f"{f50:.2f} / {f99:.1f} ms", f"{p50 / f50:.2f}x",
              f"p50 <= {LATENCY_RATIO}x, p99 < {LATENCY_P99_MS:.0f} ms" if ok_wanted else "-",
              p50 <= LATENCY_RATIO * f50 and p99 < LATENCY_P99_MS if ok_wanted else None)

    program, floor = lat["program"], lat["floor"]
    row("pointer enter on a cover -> card shown", program["enter"], floor["enter"])
    row("digit key -> digit drawn in Edit1", program["digit"], floor["key"])
    # An answer opens the covers: its floor is Return opening two pictures and
    # showing what the answer shows. Beside the key echo, for scale, with no
    # target.
    for key, title, short in (
            ("right", "Return, right answer -> covers open, gauge changed", "right answer"),
            ("wrong", "Return, wrong answer -> NON and the sum", "wrong answer")):
        row(title, program[key], floor[key])
        row(f"Return, {short}, beside the key echo", program[key], floor["key"], ok_wanted=False)


def window_rows(t, w):
    by = {r["name"]: r for r in w}
    floor = by["floor.update"]["value"]
    for name, title in (("proposer", "proposer (with montrer)"),
                        ("verifier.right", "verifier, right answer"),
                        ("verifier.wrong", "verifier, wrong answer"),
                        ("Timer2Timer", "Timer2Timer (gauge redraw)"),
                        ("Timer3Timer", "Timer3Timer (7th tick, next problem)")):
        r = by["handler." + name]
        t.add(f"{title} + repaint (median of {r['runs']})", fmt_us(r["value"]), fmt_us(floor),
              f"{r['value'] / floor:.1f}x", "< 1 ms", r["value"] < 1000)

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
    e = by["enregistrer.10000"]
    f = by["replace.10000"]["value"]
    t.add(f"enregistrer, 10,000 lines vs write+fsync+rename (median of {e['runs']})",
          fmt_us(e["value"]), fmt_us(f), f"{e['value'] / f:.2f}x", "<= 5.0x floor",
          e["value"] <= 5 * f)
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
    with open(sys.argv[3]) as f:
        latency = json.load(f)
    t = Table()
    desktop_rows(t, desktop)
    latency_rows(t, latency)
    window_rows(t, window)
    now = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
    before = " ".join(f"{x:.2f}" for x in desktop["load_before"])
    after = " ".join(f"{x:.2f}" for x in latency["load_after"])
    print(f"Calcul mental benchmarks, {now}, {platform.node()}, {os.cpu_count()} CPUs, "
          f"load average {before} before, {after} after; desktop session at niceness "
          f"{desktop['niceness']}; latency with {latency['copies']} copies of the program")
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
