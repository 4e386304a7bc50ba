#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026-2027 Tivrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""Drive the built program from outside, under Xvfb, as a pupil would.

    run_e2e.py --program build/app/calcul-mental --out build/e2e/out [--only NAME ...]

Prints one line per scenario and ends with "N passed, M failed"; the exit
status is 0 only when every scenario passed. A failed scenario leaves its
screenshot (NAME.png), the program's output and the pupils' files in --out.
"""

import argparse
import os
import shutil
import signal
import sys
import threading
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
# The X toolkit that the benchmarks share.
sys.path.insert(1, os.path.join(HERE, os.pardir, "tools", "python"))

import keyboards  # noqa: E402,F401  its scenarios join SCENARIOS
import chooser  # noqa: E402,F401  its scenarios join SCENARIOS
import teacher  # noqa: E402,F401  its scenario joins SCENARIOS
from program import Program  # noqa: E402
from scenarios import SCENARIOS  # noqa: E402
from xharness import Desk, Failure, Interrupted, XServer, stop_everything, stopping  # noqa: E402

TOOLS = ["Xvfb", "setxkbmap", "xkbcomp"]

print_lock = threading.Lock()


def say(text):
    with print_lock:
        print(text, flush=True)


class Context:
    """What a scenario gets: the display, a way to start the program, a place for evidence."""

    def __init__(self, name, display, executable, out):
        self.name = name
        self.desk = Desk(display)
        self.executable = executable
        self.out = out
        self.programs = []

    def start_program(self):
        program = Program(self.executable, os.path.join(self.out, self.name), self.desk)
        self.programs.append(program)
        return program.start()

    def keep(self, shot, label):
        """Keep a screenshot worth looking at, whatever the outcome."""
        shot.save_png(os.path.join(self.out, f"{self.name}-{label}.png"))

    def note(self, text):
        say(f"     {self.name}: {text}")

    def finish(self, failed):
        for program in self.programs:
            program.finish(keep_evidence=failed)
        self.desk.close()
        if failed and self.desk.last_shot is not None:
            path = os.path.join(self.out, f"{self.name}.png")
            self.desk.last_shot.save_png(path)
            return path
        return None


def run_scenario(name, title, function, display, args, results):
    context = Context(name, display, args.program, args.out)
    started = time.monotonic()
    error = None
    try:
        function(context)
    except Failure as failure:
        error = str(failure)
    except Interrupted:
        error = "interrupted"
    except Exception:  # a fault of the suite itself fails the scenario too
        error = "the suite failed:\n" + traceback.format_exc()
    finally:
        try:
            screenshot = context.finish(failed=error is not None)
        except Exception as exc:
            screenshot = None
            error = error or f"clean-up failed: {exc}"
    seconds = time.monotonic() - started
    results[name] = error
    if error is None:
        say(f"PASS {name} ({seconds:.1f} s): {title}")
    else:
        where = f" [screenshot: {screenshot}]" if screenshot else ""
        say(f"FAIL {name} ({seconds:.1f} s): {title}\n     {error}{where}")


def on_signal(signum, _frame):
    stopping.set()
    raise KeyboardInterrupt(f"signal {signum}")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the built calcul-mental")
    parser.add_argument("--out", required=True, help="where screenshots and logs go")
    parser.add_argument("--only", nargs="+", metavar="NAME",
                        help="run only these scenarios: " + ", ".join(s[0] for s in SCENARIOS))
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    args.out = os.path.abspath(args.out)

    chosen = [s for s in SCENARIOS if not args.only or s[0] in args.only]
    unknown = set(args.only or []) - {s[0] for s in SCENARIOS}
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if unknown or missing or not os.access(args.program, os.X_OK):
        for problem in ([f"unknown scenario: {n}" for n in sorted(unknown)]
                        + [f"missing tool: {t}" for t in missing]
                        + ([] if os.access(args.program, os.X_OK)
                           else [f"not an executable program: {args.program}"])):
            say(problem)
        say(f"0 passed, {len(chosen)} failed")
        return 1

    os.makedirs(args.out, exist_ok=True)
    for name, *_ in SCENARIOS:
        for stale in (f"{name}.png", name):
            path = os.path.join(args.out, stale)
            if os.path.isdir(path):
                shutil.rmtree(path)
            elif os.path.exists(path):
                os.remove(path)

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    results = {}
    servers = []
    threads = []
    began = time.monotonic()
    try:
        # The long scenarios, and those that change the keyboard's layout,
        # each get an X server of their own and run beside the others: their
        # pointers, keyboards and layouts cannot meet.
        for name, title, function, own_display in chosen:
            if own_display:
                server = XServer(os.path.join(args.out, f"xvfb-{name}.log"),
                                 french_letters=True).start()
                servers.append(server)
                thread = threading.Thread(target=run_scenario, daemon=True,
                                          args=(name, title, function, server.display, args,
                                                results))
                thread.start()
                threads.append(thread)
        shared = None
        for name, title, function, own_display in chosen:
            if not own_display:
                if shared is None:
                    shared = XServer(os.path.join(args.out, "xvfb.log"),
                                     french_letters=True).start()
                    servers.append(shared)
                run_scenario(name, title, function, shared.display, args, results)
        for thread in threads:
            while thread.is_alive():
                thread.join(timeout=0.5)
    except KeyboardInterrupt:
        stopping.set()
        say("interrupted: stopping what this run started")
    except Failure as failure:
        stopping.set()
        say(f"the suite could not run: {failure}")
    finally:
        stopping.set()
        for thread in threads:
            thread.join(timeout=10)
        for server in servers:
            server.stop()
        stop_everything()

    failed = [s[0] for s in chosen if results.get(s[0], "did not run") is not None]
    passed = len(chosen) - len(failed)
    for name in failed:
        if name not in results:
            say(f"FAIL {name}: did not run to its end")
    say(f"run took {time.monotonic() - began:.0f} s")
    say(f"{passed} passed, {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
