#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 Tivrel
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs the benchmarks, prints one table, and exits non-zero when a
# figure misses its target. Not part of the tests: `tools/dev bench` runs it
# after building the program in build/ (BUILD_DIR chooses another tree).
#   bench/run.sh           the full run, about 5 minutes
#   bench/run.sh --quick   short idle windows, to try the harness out
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD_DIR:-build}
cmake --build "$BUILD" --target bench_all --parallel 2
export PYTHONDONTWRITEBYTECODE=1
# The system's Python, which has python3-xlib (tools/dev installs it).
PYTHON=/usr/bin/python3

OUT=$(mktemp -d "${TMPDIR:-/tmp}/calcul-mental-bench.XXXXXX")
trap 'rm -rf "$OUT"' EXIT

echo "Handler costs and growth (headless)..." >&2
QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$BUILD/bench/bench_window" "$OUT/window.json"

echo "Desktop figures under Xvfb (the series clock takes 100 s)..." >&2
"$PYTHON" bench/desktop.py --program "$BUILD/app/calcul-mental" --floor "$BUILD/bench/start_floor" \
    --clock "$BUILD/bench/bare_clock" --out "$OUT/desktop.json" "$@"

"$PYTHON" bench/report.py "$OUT/window.json" "$OUT/desktop.json"
