#!/usr/bin/env python3
"""The series clock over several series, nobody answering: from the click on
the start picture to the map of the end box, for each series of a few copies
of the program, each on an X server of its own and started a few seconds
after the one before, so that no two end boxes open at the same moment.
After each end box: Return, "Continuer" and the next series.

Not part of bench/run.sh, which takes one series: this is for comparing two
builds of the program on the end of a series.

Usage: series_clock.py --program P [--copies 3] [--series 6]
"""

import argparse
import os
import select
import shutil
import tempfile
import time

from latency import SERIES, Player
from xbench import raise_priority, run_harness, say

# No end box is closed while another copy's series ends this soon.
QUIET = 1.5


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--copies", type=int, default=3)
    parser.add_argument("--series", type=int, default=6)
    args = parser.parse_args()
    home = tempfile.mkdtemp(prefix="calcul-mental-clock-")
    players = []
    try:
        niceness = raise_priority([], -10)
        for i in range(args.copies):
            own = os.path.join(home, f"copy{i}")
            os.mkdir(own)  # the program never makes a home
            player = Player(args.program, own, f"Horloge{i}")
            players.append(player)
            raise_priority([player.screen.pid, player.process.pid], niceness)
        while sum(len(p.clock) for p in players) < args.series:
            # Each end box is timed as soon as it maps; it is closed once no
            # other series is about to end.
            ending = [p for p in players if time.monotonic() - p.started > SERIES - 1]
            if ending:
                select.select([p.maps for p in ending], [], [], 0.01)
            else:
                time.sleep(0.01)
            for p in ending:
                told = len(p.clock)
                if p.box_shown():
                    if len(p.clock) > told:
                        say(f"  {p.screen.display}: {(p.clock[-1] - SERIES) * 1000:+.1f} ms")
                    now = time.monotonic()
                    if not any(0 < q.started + SERIES - now < QUIET for q in players):
                        p.next_series()
    finally:
        for p in players:
            p.stop()
        shutil.rmtree(home, ignore_errors=True)
    late = sorted((c - SERIES) * 1000 for p in players for c in p.clock)
    print(f"series clock over {len(late)} series, niceness {niceness}: "
          + ", ".join(f"{x:+.1f}" for x in late) + f" ms; median {late[len(late) // 2]:+.1f} ms")


if __name__ == "__main__":
    run_harness(main)
