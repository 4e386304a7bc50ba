#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 Tivrel
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes the reading and rewriting of a pupil's file, the reading of a
# pupil's detail file, the name checks of registration and the reading of
# backups (.tar.gz), with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer. Built with clang into build-fuzz/, apart from
# the main build, by CMake with -DFUZZING=ON.
#   fuzz/run.sh --ci          20 s a target, all at once; fails on any crash, leak or timeout
#   fuzz/run.sh [SECONDS]     a long run: SECONDS per target (default 1800)
#   tools/dev fuzz [SECONDS]  the same, after installing what is missing
# Inputs that break a check are kept in build-fuzz/artifacts/; run one again
# with build-fuzz/fuzz/<target> <file>.
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=${FUZZ_BUILD_DIR:-build-fuzz}
TARGETS=(pupilfile_fuzzer names_fuzzer detail_fuzzer archive_fuzzer)

if [ "${1:-}" = "--ci" ]; then
    SECONDS_EACH=20
else
    SECONDS_EACH=${1:-1800}
fi

# The fuzz targets are CMake targets of the project, built with the FUZZING
# option: the libraries they test are compiled from the same source lists as
# the program's.
cmake -S . -B "$OUT" -G Ninja -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DFUZZING=ON \
    -DBUILD_TESTING=OFF >/dev/null
cmake --build "$OUT" --parallel 2 --target "${TARGETS[@]}"
mkdir -p "$OUT/artifacts"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Each target fuzzes on a core of its own, at the same time as the others.
fuzz_one() {
    local target=$1
    # New inputs go to a working corpus; the seeds in fuzz/corpus stay as committed.
    local corpus="$OUT/corpus/$target"
    mkdir -p "$corpus"
    "$OUT/fuzz/$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
        -max_len=4096 -print_final_stats=1 -artifact_prefix="$OUT/artifacts/$target-" \
        "$corpus" "fuzz/corpus/${target%_fuzzer}" 2>"$OUT/$target.log"
}
pids=()
for target in "${TARGETS[@]}"; do
    echo "Fuzzing $target for ${SECONDS_EACH}s"
    fuzz_one "$target" &
    pids+=($!)
done
failed=0
for i in "${!TARGETS[@]}"; do
    target=${TARGETS[$i]}
    if wait "${pids[$i]}"; then
        grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$OUT/$target.log" |
            sed "s/^/  $target: /"
    else
        tail -n 60 "$OUT/$target.log" >&2
        echo "fuzz/run.sh: $target failed; see $OUT/$target.log" >&2
        failed=1
    fi
done
exit $failed
