#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 Tivrel
# SPDX-License-Identifier: GPL-3.0-or-later
# The unit tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/, apart from the main build. Any report ends the test with a
# failure. The end-to-end suite is left out, and so is the one that opens the
# export in LibreOffice (label office): it tests what another program reads;
# and so is the look at the program's own binary (label program).
#   tools/sanitize.sh --ci            configure, build the tests, run them all
#   tools/sanitize.sh [ctest options] the same, e.g. -R tst_players to run one suite
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${ASAN_BUILD_DIR:-build-asan}
[ "${1:-}" = "--ci" ] && shift

SANITIZE="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# -O1 and line tables only keep both the build and the instrumented run quick.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DCMAKE_CXX_FLAGS="$SANITIZE" -DCMAKE_EXE_LINKER_FLAGS="$SANITIZE" >/dev/null

# Build only what the tests need: each suite's target is named after its test.
targets=()
while read -r name; do
    if ninja -C "$BUILD" -t query "$name" >/dev/null 2>&1; then targets+=("$name"); fi
done < <(cd "$BUILD" && ctest -N -LE "e2e|office|program" | sed -n 's/^ *Test *#[0-9]*: *//p')
[ ${#targets[@]} -gt 0 ] || { echo "tools/sanitize.sh: no test to build" >&2; exit 1; }
cmake --build "$BUILD" --parallel 2 --target "${targets[@]}"
echo "tools/sanitize.sh: configured and built in $SECONDS s"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The random use of the window runs about five times slower here: 300 of its
# 2000 sequences keep this pass within a few minutes.
export RANDOM_WINDOW_SEQUENCES=${RANDOM_WINDOW_SEQUENCES:-300}
cd "$BUILD"
ctest -LE "e2e|office|program" --output-on-failure --parallel 2 "$@"
