#!/usr/bin/env bash
# Runs one fuzz target of tests/fuzz with libFuzzer under the address and undefined-behaviour
# sanitizers, built with clang in its own folder (FUZZ_BUILD_DIR, default build-fuzz/).
#
#   scripts/fuzz.sh TARGET [SECONDS] [--merge] [--keep-going]
#   scripts/fuzz.sh --replay
#
# --replay builds every target with clang and the undefined-behaviour sanitizer alone (in
# FUZZ_REPLAY_BUILD_DIR, default build-ubsan/), as the replay programs that ctest runs, and feeds
# each its whole corpus once; the first report ends the run with a failure.
#
# The fuzzer starts from the target's corpus in tests/fuzz/corpus/TARGET and keeps what it finds
# in a working corpus of the build folder, which later runs go on from. The repository's corpus
# is only changed with --merge, which adds the inputs that reach code its own inputs do not.
# A crashing input is written to FUZZ_BUILD_DIR/findings/TARGET/ and the script ends with the
# fuzzer's failure code; copy the input into the corpus once the fault is fixed. --keep-going
# runs on past crashes, out-of-memory and time-outs (in a child process), for a target whose
# known faults are still open, and collects every crashing input.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: scripts/fuzz.sh TARGET [SECONDS] [--merge] [--keep-going] | --replay" >&2
    echo "targets: $(sed -n 's/^add_fuzz_target(\([a-z0-9_]*\).*/\1/p' tests/fuzz/CMakeLists.txt | tr '\n' ' ')" >&2
    exit 2
}

replay() {
    ./scripts/install-deps.sh --fuzz
    local build=${FUZZ_REPLAY_BUILD_DIR:-build-ubsan}
    # Light optimisation and line tables only: the build is most of the replay's time, and a report
    # needs no more than the lines of its stack.
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLANE_UBSAN=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_FLAGS_RELEASE="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_RELEASE="-O1 -gline-tables-only" >/dev/null
    local targets
    targets=$(sed -n 's/^add_fuzz_target(\([a-z0-9_]*\).*/fuzz_\1/p' tests/fuzz/CMakeLists.txt)
    # shellcheck disable=SC2086
    cmake --build "$build" -j "$(nproc)" --target $targets
    cd "$build"
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest -L fuzz -j "$(nproc)" --output-on-failure --timeout 600
}

if [[ "${1:-}" == "--replay" ]]; then
    (($# == 1)) || usage
    replay
    exit $?
fi

target=""
seconds=60
merge=0
keep_going=()
for arg in "$@"; do
    case "$arg" in
    --merge) merge=1 ;;
    --keep-going) keep_going=(-fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1) ;;
    -h | --help) usage ;;
    *)
        if [[ -z "$target" ]]; then
            target=$arg
        elif [[ "$arg" =~ ^[0-9]+$ ]]; then
            seconds=$arg
        else
            usage
        fi
        ;;
    esac
done
[[ -n "$target" ]] || usage
if ! grep -q "^add_fuzz_target($target[ )]" tests/fuzz/CMakeLists.txt; then
    echo "fuzz: no target $target" >&2
    usage
fi

./scripts/install-deps.sh --fuzz

build=${FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLANE_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc)" --target "fuzz_$target"

corpus=tests/fuzz/corpus/$target
work=$build/corpus/$target
findings=$build/findings/$target
mkdir -p "$corpus" "$work" "$findings"

# New inputs go to the first folder only; the repository's corpus is read.
status=0
"$build/bin/fuzz_$target" "$work" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$findings/" ${keep_going[@]+"${keep_going[@]}"} ||
    status=$?

if ((merge)); then
    echo "fuzz: merging new coverage into $corpus" >&2
    "$build/bin/fuzz_$target" -merge=1 -close_fd_mask=3 "$corpus" "$work"
fi
if ((status != 0)); then
    echo "fuzz: $target failed; the input is in $findings/" >&2
fi
exit "$status"
