#!/usr/bin/env bash
# Fuzzes the two readers of outside data, the saved state and the user preset
# file, with libFuzzer under the address and undefined-behaviour sanitizers,
# for a bounded time each (TORVA_FUZZ_SECONDS, default 60). Builds its own
# clang tree in build/fuzz. A crash, a hang, a sanitizer report or a failed
# validity check fails the stage; the input that caused it is kept in
# build/fuzz/findings.
#
# needs every core: a build in the background would take inputs from the
# fuzzers.
set -euo pipefail

root="$1"
source "$root/scripts/lib/common.sh"
dir="$root/build/fuzz"
seconds="${TORVA_FUZZ_SECONDS:-60}"
jobs="$(torva_jobs)"

torva_needs clang clang++ cmake ninja
fuzzer_runtime="$(clang -print-file-name=libclang_rt.fuzzer-$(uname -m).a 2> /dev/null || true)"
[ -f "$fuzzer_runtime" ] || { echo "missing libFuzzer (clang's libclang_rt.fuzzer, package libclang-rt-14-dev)" >&2; exit 1; }
torva_checking_only && exit 0

CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTORVA_SANITIZE="address;undefined;fuzzer-no-link" \
    -DTORVA_BUILD_PLUGINS=OFF -DTORVA_BUILD_TESTS=ON -DTORVA_BUILD_BENCH=OFF -DTORVA_BUILD_FUZZ=ON
cmake --build "$dir" --parallel "$jobs" --target fuzz_state fuzz_preset_file

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

mkdir -p "$dir/findings"

# fuzz TARGET SEEDS: one fuzzer, its output kept in build/fuzz/TARGET.log.
fuzz() {
    local target="$1" seeds="$2"
    local corpus="$dir/corpus-$target"
    mkdir -p "$corpus"
    "$dir/tests/fuzz/$target" "$corpus" "$seeds" \
        -max_total_time="$seconds" -seed=1 -timeout=10 -rss_limit_mb=4096 -max_len=65536 \
        -artifact_prefix="$dir/findings/$target-" -print_final_stats=1 > "$dir/$target.log" 2>&1
}

# finish TARGET RC: shows the fuzzer's output and fails when it failed or
# tried no input (then it has checked nothing).
finish() {
    local target="$1" rc="$2" executed
    cat "$dir/$target.log"
    [ "$rc" -eq 0 ] || { echo "$target failed (exit $rc)" >&2; return 1; }
    executed="$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$dir/$target.log" | tail -n 1)"
    [ "${executed:-0}" -gt 0 ] || { echo "$target ran no input" >&2; return 1; }
}

targets=(fuzz_state fuzz_preset_file)
seeds=("$root/tests/fuzz/corpus/state" "$root/tests/fuzz/corpus/preset")

# A fuzzer is one process on one core. With a core for each they run side by
# side, each for its full time, which tries as many inputs as one after the
# other would; with one core they take turns.
pids=() codes=()
for i in "${!targets[@]}"; do
    echo "fuzzing ${targets[$i]} for ${seconds} s"
    if [ "$jobs" -ge "${#targets[@]}" ]; then
        fuzz "${targets[$i]}" "${seeds[$i]}" &
        pids+=($!)
    else
        rc=0
        fuzz "${targets[$i]}" "${seeds[$i]}" || rc=$?
        codes+=("$rc")
    fi
done
for pid in "${pids[@]}"; do
    rc=0
    torva_wait_pid $((seconds + 600)) "a fuzzer to end its ${seconds} s" "$pid" || rc=$?
    codes+=("$rc")
done

failed=0
for i in "${!targets[@]}"; do
    finish "${targets[$i]}" "${codes[$i]}" || failed=1
done
[ "$failed" -eq 0 ]
