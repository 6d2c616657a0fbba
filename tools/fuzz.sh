#!/bin/sh
# Builds the libFuzzer harnesses (fuzz preset, clang) and runs each one for a
# bounded time; fails on any crash, leak, time-out, memory blow-up or sanitizer
# report. FUZZ_SECONDS (default 60) is the time of each harness; names given as
# arguments (storeini, readers, ...) run only those harnesses; FUZZ_BUILD_DIR
# builds elsewhere than the preset's folder.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${FUZZ_SECONDS:-60}

# clang and its fuzzer runtime: not part of the normal build's packages.
if ! printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }\n' |
    clang++ -fsanitize=fuzzer,address -x c++ - -o /dev/null 2>/dev/null; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends clang libclang-rt-dev >/dev/null
fi

build=${FUZZ_BUILD_DIR:-$root/build/fuzz}
cmake --preset fuzz -B "$build" ${TARVENA_CMAKE_ARGS:-}
cmake --build "$build" --target fuzzers -j"$(nproc)"

bin="$build/fuzz"
out="$build/runs"
mkdir -p "$out"
if [ $# -gt 0 ]; then
    names="$*"
else
    names=$(cd "$root/fuzz" && ls fuzz_*.cpp | sed 's/^fuzz_//; s/\.cpp$//')
fi

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=""
for name in $names; do
    # Seeds: the harness's own corpus and the sample pages and feeds of the tests.
    seeds=""
    [ -d "$root/fuzz/corpus/$name" ] && seeds="$root/fuzz/corpus/$name"
    case $name in
        pagetext|readers) seeds="$seeds $root/tests/data/pages" ;;
        advfeed|fuelfeed) seeds="$seeds $root/tests/data/feeds" ;;
        bulletinxml) seeds="$seeds $root/tests/data/bulletins" ;;
    esac
    work="$out/corpus-$name"
    mkdir -p "$work"
    log="$out/$name.log"
    echo "== fuzz_$name: ${seconds}s"
    status=0
    # shellcheck disable=SC2086
    "$bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
        -print_final_stats=1 -artifact_prefix="$out/$name-" "$work" $seeds >"$log" 2>&1 || status=$?
    grep -E '#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb' "$log" || true
    if [ "$status" -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|PROPERTY FAILED' "$log"; then
        echo "fuzz_$name FAILED (exit $status); log $log:"
        tail -n 60 "$log"
        failed="$failed $name"
    fi
done

if [ -n "$failed" ]; then
    echo "fuzzing failed:$failed"
    exit 1
fi
echo "fuzzing: every harness ran ${seconds}s without a finding"
