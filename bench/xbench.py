# SPDX-FileCopyrightText: 2026-2027 Tivrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the desktop harnesses of the benchmarks share: their X servers, the
programs started on them, and the way from the entry screen to a series.

Where the components lie is the end-to-end suite's (e2e/program.py), so that
a change of the window's layout is made in one place.
"""

import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, os.pardir, "tools", "python"), os.path.join(HERE, os.pardir, "e2e")]

import program as layout  # noqa: E402
from xharness import HEIGHT, WIDTH, Connection, Failure, Shot, XServer, near  # noqa: E402

CX, CY = WIDTH // 2, HEIGHT // 2


def say(text):
    print(text, file=sys.stderr, flush=True)


def run_harness(main):
    """Run a harness's main(): the tools it needs are there first, and a failure
    is told in one line and ends it with status 2."""
    try:
        if not shutil.which("Xvfb"):
            raise Failure("Xvfb is missing (tools/dev installs it)")
        main()
    except Failure as e:
        say(f"{os.path.basename(sys.argv[0])}: {e}")
        raise SystemExit(2)


class Screen(XServer):
    """A private Xvfb with a black root window, and this harness's connection to it."""

    def __init__(self):
        super().__init__(black=True)
        self.start()
        self.connection = Connection(self.display)

    def stop(self):
        self.connection.close()
        super().stop()

    def launch(self, argv, home, stdout=subprocess.DEVNULL):
        return subprocess.Popen(argv, env=self.env(home), stdin=subprocess.DEVNULL,
                                stdout=stdout, stderr=subprocess.DEVNULL)


def wait_until(what, predicate, timeout=10.0, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(interval)


def locate(connection):
    """Where the program's components lie, once its window shows the play area."""
    window = layout.main_window(connection.windows("calcul-mental"))
    if window is None:
        raise Failure("the program's window is not on the screen")
    shot = Shot(WIDTH, HEIGHT, connection.screenshot(), time.monotonic())
    corner = layout.play_area_corner(shot, window[1:])
    if corner is None:
        raise Failure("the play area is not drawn in the program's window")
    return layout.Placement((corner[0] + layout.CLIENT_OFFSET[0],
                             corner[1] + layout.CLIENT_OFFSET[1]))


def open_play_screen(screen, name):
    """From the entry screen: register a pupil and press "Jouer"; returns the
    window once the play screen shows the start picture."""
    window = locate(screen.connection)
    entree = layout.ENTREE
    connection = screen.connection
    edit2 = window.centre(layout.EDIT2, entree)
    connection.click(*edit2)
    time.sleep(0.08)
    connection.click(*edit2)
    connection.type(name, delay=0.04)
    connection.click(*window.centre(layout.BUTTON5, entree))
    time.sleep(0.5)
    connection.click(*window.centre(layout.BITBTN1, entree))
    inside = window.at(entree[0] + 20, entree[1] + 20)
    wait_until("the play screen after Jouer",
               lambda: not near(connection.rgb(*inside), layout.LAVENDER))
    time.sleep(0.5)
    return window


def raise_priority(pids, niceness):
    """Gives these processes and this harness a higher priority than the
    other jobs on the machine, so that those delay the wake-ups measured
    less; the measured processes mostly sleep, so the others hardly notice.
    Programs started from here afterwards inherit it. Returns the niceness
    in force."""
    try:
        for pid in [0] + list(pids):
            os.setpriority(os.PRIO_PROCESS, pid, niceness)
        return niceness
    except PermissionError:
        for pid in [0] + list(pids):
            try:
                os.setpriority(os.PRIO_PROCESS, pid, 0)
            except PermissionError:
                pass
        return os.getpriority(os.PRIO_PROCESS, 0)
