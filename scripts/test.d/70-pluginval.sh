#!/usr/bin/env bash
# The plug-in validator pluginval (GPL-3.0) on the VST3 and the LV2 at its
# strictest level (10), with its editor and extreme tests compiled in and its
# check for allocations in the audio thread on, once per seed of a fixed list.
# Every run must pass; no failure is tolerated.
#
# pluginval is built from its source once per run into build/pluginval (an
# unchanged build is a no-op), against a copy of Debian's JUCE modules in
# build/pluginval-juce with the patches in scripts/pluginval/ applied: each
# mends a fault of the validator's own host code that would otherwise be
# reported against the plug-in (see each patch's header). The runs share one
# Xvfb server and go in parallel, TORVA_JOBS (default: all cores) at a time;
# each has its own HOME. The validator's build needs nothing of ours, so
# scripts/test starts it in the background (TORVA_BUILD_ONLY=1) at the start
# of a run.
#
#   TORVA_PLUGINVAL_SRC       the validator's source folder (default:
#                             shared/tools/pluginval beside the checkout or one
#                             level above it)
#   TORVA_REQUIRE_PLUGINVAL=1 fail when no source is found, as under CI
#                             (CI=true); elsewhere the stage says so and is
#                             skipped, since the source is not part of this
#                             repository
#
# Every process started here is ended by its id.
set -euo pipefail

root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
source "$root/scripts/lib/common.sh"
build="$root/build/release"
artefacts="$build/plugin/TorvaPlugin_artefacts/Release"
vst3="$artefacts/VST3/TORVA-52.vst3"
lv2_bundle="$artefacts/LV2/TORVA-52.lv2"
uri="http://plugins.orlu-dsp.invalid/torva-52"
seeds=(1 2 3 5 8 13 21 34 55 89)

src="$(torva_pluginval_source "$root")"
if [ -z "$src" ]; then
    where="${TORVA_PLUGINVAL_SRC:-../shared/tools/pluginval beside the checkout}"
    if torva_in_ci || [ "${TORVA_REQUIRE_PLUGINVAL:-0}" = 1 ]; then
        echo "pluginval: missing the validator's source (no build.sh in $where);" \
             "set TORVA_PLUGINVAL_SRC" >&2
        exit 1
    fi
    echo "pluginval: SKIPPED, missing the validator's source (no build.sh in $where);" \
         "set TORVA_PLUGINVAL_SRC to run it" >&2
    exit 0
fi
torva_needs cmake ninja patch sha256sum timeout Xvfb

# The validator's JUCE: Debian's modules, copied and patched once per patch
# set (an unchanged set keeps the copy and its times, so the build stays a
# no-op), and a package configuration that points at the copy.
patches=("$root"/scripts/pluginval/host-*.patch)
debian_config="$(dirname "$(dpkg -L juce-modules-source 2> /dev/null | grep '/JUCEConfig\.cmake$' | sed -n 1p)")"
debian_modules=/usr/share/juce/modules
[ -f "$debian_config/JUCEConfig.cmake" ] && [ -d "$debian_modules" ] \
    || { echo "pluginval: missing Debian's JUCE (package juce-modules-source)" >&2; exit 1; }

torva_checking_only && exit 0

juce_copy="$root/build/pluginval-juce"
digest="$(cat "${patches[@]}" "$debian_config/JUCEConfig.cmake" | sha256sum | cut -c1-16)"
if [ "$(cat "$juce_copy/applied.txt" 2> /dev/null)" != "$digest" ]; then
    rm -rf "$juce_copy"
    mkdir -p "$juce_copy/cmake"
    cp -r "$debian_modules" "$juce_copy/modules"
    for patch_file in "${patches[@]}"; do
        # Debian's sources have CRLF line ends; the patches are plain text.
        sed -n 's|^+++ b/\([^\t]*\).*$|\1|p' "$patch_file" | while read -r relative; do
            sed -i 's/\r$//' "$juce_copy/modules/$relative"
        done
        patch --batch --forward --silent -p1 -d "$juce_copy/modules" -i "$patch_file" \
            || { echo "$patch_file does not apply to $debian_modules" >&2; exit 1; }
    done
    for file in "$debian_config"/*; do ln -s "$file" "$juce_copy/cmake/"; done
    rm "$juce_copy/cmake/JUCEConfig.cmake"
    sed "s|$debian_modules|$juce_copy/modules|g" "$debian_config/JUCEConfig.cmake" > "$juce_copy/cmake/JUCEConfig.cmake"
    echo "$digest" > "$juce_copy/applied.txt"
fi

jobs="$(torva_jobs)"
launcher=()
if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# The validator's own build warns a lot; its output is kept in a log and
# shown only when the build fails.
build_log="$root/build/pluginval-build.log"
pluginval="$(PLUGINVAL_JOBS="$jobs" bash "$src/build.sh" "$root/build/pluginval" \
    -DPLUGINVAL_EXTRA_TESTS=ON -DJUCE_DIR="$juce_copy/cmake" "${launcher[@]}" 2> "$build_log")" \
    || { tail -n 50 "$build_log" >&2; echo "pluginval did not build; log $build_log" >&2; exit 1; }
echo "pluginval built: $pluginval"
torva_building_only && exit 0

[ -d "$vst3" ] && [ -f "$lv2_bundle/manifest.ttl" ] || { echo "no plug-in build in $artefacts" >&2; exit 1; }

work="$(mktemp -d /tmp/torva-pluginval-XXXXXX)"
xvfb_pid=""
finish() {
    local rc=$?
    [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2> /dev/null || true; wait "$xvfb_pid" 2> /dev/null || true; }
    if [ "$rc" -ne 0 ]; then echo "--- logs in $work" >&2; else rm -rf "$work"; fi
}
trap finish EXIT

# One display for every run: Xvfb picks a free number and writes it to the
# descriptor given, once it accepts clients.
exec 4> "$work/display"
Xvfb -displayfd 4 -screen 0 1920x1080x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 4>&-
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2> /dev/null || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

# validate NAME SEED TARGET: one run; its log and its result file stay in $work.
validate() {
    local name="$1" seed="$2" target="$3" home="$work/home-$1-$2" log="$work/$1-$2.log" start=$SECONDS rc=0
    # The validator's LV2 host searches the standard folders only (~/.lv2 among them).
    mkdir -p "$home/.lv2"
    ln -s "$lv2_bundle" "$home/.lv2/TORVA-52.lv2"
    HOME="$home" timeout 1200 "$pluginval" --strictness-level 10 --random-seed "$seed" \
        --timeout-ms 300000 --validate "$target" > "$log" 2>&1 || rc=$?
    # A run that ended well without running its tests has checked nothing.
    if [ "$rc" -eq 0 ] && ! { grep -q 'Starting tests in' "$log" && grep -q '^SUCCESS' "$log"; }; then
        echo "pluginval $name seed $seed: exit 0 but no test ran to success" >> "$log"
        rc=1
    fi
    echo "$rc $((SECONDS - start))" > "$work/$name-$seed.result"
}

# Waits for one of the runs (Xvfb is a job of this shell too, so neither
# "wait -n" nor "wait" without ids would do).
runs=()
wait_for_a_run() {
    local pid keep=()
    while :; do
        for pid in "${runs[@]}"; do
            if ! kill -0 "$pid" 2> /dev/null; then
                wait "$pid" || true
                for other in "${runs[@]}"; do [ "$other" = "$pid" ] || keep+=("$other"); done
                runs=("${keep[@]}")
                return 0
            fi
        done
        sleep 0.5
    done
}

started=$SECONDS
for name in vst3 lv2; do
    target="$vst3"
    [ "$name" = lv2 ] && target="$uri"
    for seed in "${seeds[@]}"; do
        [ "${#runs[@]}" -lt "$jobs" ] || wait_for_a_run
        validate "$name" "$seed" "$target" &
        runs+=($!)
    done
done
while [ "${#runs[@]}" -gt 0 ]; do wait_for_a_run; done

failures=0
for name in vst3 lv2; do
    passed=0
    for seed in "${seeds[@]}"; do
        rc=1 seconds="?"
        [ ! -f "$work/$name-$seed.result" ] || read -r rc seconds < "$work/$name-$seed.result"
        if [ "$rc" -eq 0 ]; then
            passed=$((passed + 1))
            continue
        fi
        failures=$((failures + 1))
        echo "pluginval $name seed $seed: FAILED (exit $rc) after $seconds s; log $work/$name-$seed.log" >&2
        grep -n '!!!\|FAIL\|Starting tests in\|Segmentation\|Abort\|terminate' "$work/$name-$seed.log" \
            | grep -B1 '!!!\|FAIL\|Segmentation\|Abort\|terminate' | tail -n 20 >&2 || true
    done
    echo "pluginval $name: $passed of ${#seeds[@]} seeds passed at level 10"
done
echo "pluginval: $((SECONDS - started)) s for $((2 * ${#seeds[@]})) runs, $jobs at a time"
[ "$failures" -eq 0 ] || { echo "pluginval: $failures failed runs" >&2; exit 1; }
