#!/usr/bin/env bash
# Fuzzes the reading and rewriting of a pupil's file and the name checks of
# registration, with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer. Built with clang into build-fuzz/, apart from the
# main build.
#   fuzz/run.sh --ci          about a minute in all; fails on any crash, leak or timeout
#   fuzz/run.sh [SECONDS]     a long run: SECONDS per target (default 1800)
#   tools/dev fuzz [SECONDS]  the same, after installing what is missing
# Inputs that break a check are kept in build-fuzz/artifacts/; run one again
# with build-fuzz/<target> <file>.
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=${FUZZ_BUILD_DIR:-build-fuzz}
TARGETS=(pupilfile_fuzzer names_fuzzer)
LIBRARY_SOURCES=(players/filestore.cpp players/pupilfile.cpp players/pupillist.cpp players/home.cpp engine/rules.cpp)

if [ "${1:-}" = "--ci" ]; then
    SECONDS_EACH=28
else
    SECONDS_EACH=${1:-1800}
fi

CXX=${FUZZ_CXX:-clang++}
CXXFLAGS=(-std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
    -Iplayers -Iengine)
read -r -a QT_CFLAGS <<<"$(pkg-config --cflags Qt6Core)"
read -r -a QT_LIBS <<<"$(pkg-config --libs Qt6Core)"

# Each source is compiled once into build-fuzz/obj, again when it or any
# header of the libraries changed.
mkdir -p "$OUT/artifacts" "$OUT/obj"
compile() {
    local object="$OUT/obj/$(basename "${1%.cpp}").o"
    if [ ! -f "$object" ] || [ -n "$(find "$1" players/*.h engine/*.h -newer "$object" \
        -print -quit)" ]; then
        echo "Compiling $1"
        "$CXX" "${CXXFLAGS[@]}" "${QT_CFLAGS[@]}" -c "$1" -o "$object"
    fi
}
objects=()
for source in "${LIBRARY_SOURCES[@]}"; do
    compile "$source"
    objects+=("$OUT/obj/$(basename "${source%.cpp}").o")
done
for target in "${TARGETS[@]}"; do
    compile "fuzz/$target.cpp"
    "$CXX" "${CXXFLAGS[@]}" "$OUT/obj/$target.o" "${objects[@]}" "${QT_LIBS[@]}" -o "$OUT/$target"
done

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for target in "${TARGETS[@]}"; do
    # New inputs go to a working corpus; the seeds in fuzz/corpus stay as committed.
    corpus="$OUT/corpus/$target"
    mkdir -p "$corpus"
    echo "Fuzzing $target for ${SECONDS_EACH}s"
    "$OUT/$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
        -max_len=4096 -print_final_stats=1 -artifact_prefix="$OUT/artifacts/$target-" \
        "$corpus" "fuzz/corpus/${target%_fuzzer}" 2>"$OUT/$target.log" ||
        {
            tail -n 60 "$OUT/$target.log" >&2
            echo "fuzz/run.sh: $target failed; see $OUT/$target.log" >&2
            exit 1
        }
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$OUT/$target.log" |
        sed "s/^/  $target: /"
done
