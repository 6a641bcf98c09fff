#!/usr/bin/env bash
# ThreadSanitizer build of the processor tests (the framework compiled with
# it as well), run with the timer and the audio path working at once.
set -euo pipefail

root="$1"
source "$root/scripts/lib/common.sh"
dir="$root/build/tsan"
jobs="$(torva_jobs)"

torva_needs cmake ninja xvfb-run
torva_checking_only && exit 0

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTORVA_SANITIZE=thread -DTORVA_BUILD_PLUGINS=OFF -DTORVA_BUILD_TESTS=ON -DTORVA_BUILD_BENCH=OFF \
    -DTORVA_UNITY_TESTS=ON
cmake --build "$dir" --parallel "$jobs" --target test_processor

# Some kernels place mappings where the sanitizer's shadow memory must go;
# running without address randomisation avoids that.
run=()
if command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
    run=(setarch "$(uname -m)" -R)
fi

# Each test in its own process, as ctest runs them elsewhere; only the
# processor tests are built here, so the other folders' placeholders are
# left out.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
(cd "$dir" && xvfb-run -a "${run[@]}" ctest --output-on-failure --no-tests=error --parallel "$jobs" --timeout 600 -E '_NOT_BUILT$')
