#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026-2027 Tivrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""The desktop figures of the program, each beside the same figure of its
floor (bench/start_floor.cpp: the least Qt Widgets program that shows the
entry screen's texts in the same faces), both started and watched by this
harness in the same way.

- Cold start: from the launch of the process to the first time the screen
  shows the window as it looks once settled (the pixels of three rows across
  the middle of the screen, read every millisecond or so).
- Peak resident memory: VmHWM once the window has been settled for a second.
- Idle CPU: the time on a CPU of every thread of the program and of its own
  X server, over windows of 20 s, on the entry screen, on the play screen
  during a series with a problem shown, and on the end panel. The floor
  idles on an X server of its own over the same windows.
- The series clock: from a click on the start picture to the map of the
  message box at the end of the series, beside a bare program that opens a
  message box after 100 ticks of the same timer, clicked 5 s earlier.

Usage: desktop.py --program P --floor F --clock C --out OUT.json [--quick]
       desktop.py --program P --floor F --cold-only [--runs N]
"""

import argparse
import json
import os
import shutil
import statistics
import tempfile
import time
from array import array

from xbench import (CX, CY, Failure, Screen, layout, near, open_play_screen, raise_priority,
                    run_harness, say, wait_until)
from report import MEMORY_MB, START_RATIO
from xharness import MapWatcher, stop_process, wait_for_maps

# Three rows across the middle of the screen, inside both windows (871 wide,
# about 700 high, centred).
ROWS = [(CX - 380, CY + dy, 760, 1) for dy in (-250, 0, 250)]
SETTLE = 1.0         # seconds a window is left to settle after it first changed
SAME = 0.98          # share of sampled pixels equal to the settled window's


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


def sample(server):
    return b"".join(server.connection.grab(*r) for r in ROWS)


def share_equal(a, b):
    pa, pb = array("I", a), array("I", b)
    same = sum(1 for x, y in zip(pa, pb) if (x ^ y) & 0xFFFFFF == 0)
    return same / len(pa)


def first_paint(server, argv, home):
    """Launches a program; returns it with the seconds from launch to its
    first complete drawing and its peak resident memory once settled."""
    blank = sample(server)
    polls = []
    start = time.monotonic()
    process = server.launch(argv, home)
    changed = None
    try:
        while True:
            pixels = sample(server)
            now = time.monotonic()
            polls.append((now, pixels))
            if changed is None and pixels != blank:
                changed = now
            if changed is not None and now - changed >= SETTLE:
                break
            if process.poll() is not None:
                raise Failure(f"{argv[0]} ended with status {process.returncode} before it settled")
            if now - start > 30:
                raise Failure(f"{argv[0]} showed nothing within 30 s")
            time.sleep(0.001)
        memory = peak_resident_kb(process.pid)
    except BaseException:
        stop_process(process)
        raise
    settled = polls[-1][1]
    shown = next(t for t, pixels in polls if pixels != blank and share_equal(pixels, settled) >= SAME)
    return process, shown - start, memory


def wait_blank(server, blank):
    wait_until("the window to leave the screen", lambda: sample(server) == blank)


def cold_start(server, program, floor, runs, home):
    """Alternates the two programs; one discarded run of each warms the caches."""
    blank = sample(server)
    if share_equal(blank, bytes(len(blank))) < 0.999:
        raise Failure("the root window is not black")
    results = {"program": [], "floor": []}
    for run in range(runs + 1):
        for name, argv in (("program", [program]), ("floor", [floor])):
            process, seconds, memory = first_paint(server, argv, home)
            stop_process(process)
            wait_blank(server, blank)
            if run == 0:
                continue
            results[name].append({"ms": seconds * 1000, "vmhwm_kb": memory})
            say(f"  cold start {name:7} run {run:2}: {seconds * 1000:7.1f} ms, "
                f"VmHWM {memory / 1024:6.1f} MB")
    return results


def idle(pairs, seconds):
    """CPU time of each (program, server) pair over the same window, in ms per 10 s."""
    pids = [(p.pid, s.pid) for p, s in pairs]
    before = [(cpu_ns(a), cpu_ns(b)) for a, b in pids]
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    after = [(cpu_ns(a), cpu_ns(b)) for a, b in pids]
    scale = 10.0 / elapsed / 1e6
    return [{"program": (a1 - a0) * scale, "server": (b1 - b0) * scale,
             "total": (a1 - a0 + b1 - b0) * scale}
            for (a0, b0), (a1, b1) in zip(before, after)]


def idle_windows(label, pairs, count, seconds, results):
    for i in range(count):
        program, floor = idle(pairs, seconds)
        results.setdefault(label, {"program": [], "floor": [], "seconds": seconds})
        results[label]["program"].append(program)
        results[label]["floor"].append(floor)
        say(f"  idle {label:6} window {i + 1}: program {program['program']:6.2f} + X "
            f"{program['server']:6.2f} ms/10 s; floor {floor['program']:6.2f} + X "
            f"{floor['server']:6.2f}")


def unfocus(servers):
    """Take the keyboard focus from every window, and leave the windows a second
    to repaint as inactive; returns what had the focus on each server."""
    focus = [server.connection.take_focus() for server in servers]
    time.sleep(1)
    return focus


def session(servers, program, floor_program, clock, home, quick):
    """Entry screen, a real series and the end panel, with the floors beside."""
    app_x, floor_x, clock_x = servers
    seconds = 4 if quick else 20
    results = {"niceness": raise_priority([s.pid for s in servers], -10)}
    say(f"  session at niceness {results['niceness']}")
    started = []
    try:
        app, _, _ = first_paint(app_x, [program], home)
        started.append(app)
        floor, _, _ = first_paint(floor_x, [floor_program], home)
        started.append(floor)
        ticker, _, _ = first_paint(clock_x, [clock], home)
        started.append(ticker)
        pairs = [(app, app_x), (floor, floor_x)]

        # Whatever the pointer rests on stays as it is through the windows,
        # and no window has the keyboard focus: no caret blinks.
        app_x.connection.move(5, 5)
        focus = unfocus(servers)
        idle_windows("entry", pairs, 3, seconds, results)
        app_x.connection.give_focus(focus[0])

        window = open_play_screen(app_x, "Banc")

        watchers = [MapWatcher(app_x.display), MapWatcher(clock_x.display)]
        try:
            # The bare clock starts 5 s ahead, so that the two message boxes
            # are not built at the same time on two shared cores.
            clock_x.connection.click(CX, CY)
            clock_clicked = time.monotonic()
            clock_x.connection.move(5, 5)
            time.sleep(5)
            app_x.connection.click(*window.centre(layout.COMMENCER))
            clicked = time.monotonic()
            app_x.connection.move(5, 5)
            wait_until("a problem under closed covers",
                       lambda: near(app_x.connection.rgb(*window.card_point(0, 32, 32)),
                                    layout.COVER_CLOSED), timeout=5)
            say("  series started: a problem is shown")
            time.sleep(3)
            # The answer field has the focus: the window is made inactive.
            unfocus(servers)
            idle_windows("series", pairs, 1 if quick else 4, seconds, results)
            mapped = wait_for_maps(watchers, clicked + 130)
        finally:
            for w in watchers:
                w.close()
        if mapped[0] is None or mapped[1] is None:
            raise Failure("no message box appeared within 130 s of the click")
        results["clock"] = {"program": mapped[0][0] - clicked, "floor": mapped[1][0] - clock_clicked}
        say(f"  series clock: {results['clock']['program']:.4f} s; bare "
            f"{results['clock']['floor']:.4f} s")
        stop_process(ticker)

        time.sleep(0.3)
        app_x.connection.key("Return")
        wait_until("the end panel",
                   lambda: near(app_x.connection.rgb(*window.at(layout.FINI[0] + 20,
                                                                 layout.FINI[1] + 40)),
                                layout.END_GREEN), timeout=10)
        time.sleep(2)
        unfocus(servers)
        idle_windows("end", pairs, 3, seconds, results)
    finally:
        for process in started:
            stop_process(process)
    return results


def print_cold_start(program, floor, runs):
    server = Screen()
    home = tempfile.mkdtemp(prefix="calcul-mental-bench-")
    try:
        load = os.getloadavg()
        cold = cold_start(server, program, floor, runs, home)
    finally:
        server.stop()
        shutil.rmtree(home, ignore_errors=True)
    p, f = (statistics.median(r["ms"] for r in cold[k]) for k in ("program", "floor"))
    mp, mf = (statistics.median(r["vmhwm_kb"] for r in cold[k]) / 1024 for k in ("program", "floor"))
    print(f"cold start, median of {runs}: program {p:.0f} ms, floor {f:.0f} ms, {p / f:.2f}x "
          f"(target <= {START_RATIO}x); VmHWM program {mp:.1f} MB, floor {mf:.1f} MB, "
          f"{mp - mf:+.1f} MB (target <= +{MEMORY_MB} MB); load average {load[0]:.2f} before, "
          f"{os.getloadavg()[0]:.2f} after")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--clock")
    parser.add_argument("--out")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--quick", action="store_true",
                        help="short idle windows, for trying the harness out")
    parser.add_argument("--cold-only", action="store_true",
                        help="only the cold start, printed rather than written: to compare builds")
    args = parser.parse_args()
    if not args.cold_only and not (args.clock and args.out):
        parser.error("--clock and --out are needed for the whole run")
    if args.cold_only:
        print_cold_start(args.program, args.floor, args.runs)
        return

    servers = []
    home = tempfile.mkdtemp(prefix="calcul-mental-bench-")
    try:
        for _ in range(3):
            servers.append(Screen())
        say(f"X servers {', '.join(s.display for s in servers)}; HOME {home}")
        results = {"load_before": os.getloadavg()}
        results["cold"] = cold_start(servers[0], args.program, args.floor, args.runs, home)
        results.update(session(servers, args.program, args.floor, args.clock, home, args.quick))
        results["load_after"] = os.getloadavg()
        results["quick"] = args.quick
    finally:
        for s in servers:
            s.stop()
        shutil.rmtree(home, ignore_errors=True)
    with open(args.out, "w") as f:
        json.dump(results, f, indent=1)


if __name__ == "__main__":
    run_harness(main)
