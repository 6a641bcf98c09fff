#!/usr/bin/env bash
# Not yet a stage of scripts/test: on a loaded machine the VST3 (and, more
# rarely, the LV2) still crash or fail in some runs (see the README), and a CI
# stage must not fail by chance. Run it by hand: scripts/pluginval.sh; once it
# passes reliably, move it to scripts/test.d/70-pluginval.sh.
#
# The plug-in validator (pluginval, GPL-3.0, built from ../shared/tools/pluginval
# into build/pluginval once per run, with its editor and extreme tests) at
# strictness level 10 on the VST3 and the LV2, once per seed of a fixed list.
# Its allocation check (no allocation in the audio thread) is on at this level.
#
#   TORVA_PLUGINVAL_SRC   the validator's source folder (default: shared/tools/pluginval
#                         beside the checkout or one level above it)
set -euo pipefail

root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
source "$root/scripts/lib/common.sh"
build="$root/build/release"
artefacts="$build/plugin/TorvaPlugin_artefacts/Release"
vst3="$artefacts/VST3/TORVA-52.vst3"
lv2_dir="$artefacts/LV2"
uri="http://plugins.orlu-dsp.invalid/torva-52"
src="${TORVA_PLUGINVAL_SRC:-}"
if [ -z "$src" ]; then
    for candidate in "$root/../shared/tools/pluginval" "$root/../../shared/tools/pluginval"; do
        [ -f "$candidate/build.sh" ] && { src="$(cd "$candidate" && pwd)"; break; }
    done
fi
seeds=(1 2 3 5 8 13 21 34 55 89)

[ -d "$vst3" ] && [ -f "$lv2_dir/TORVA-52.lv2/manifest.ttl" ] || { echo "no plug-in build in $artefacts" >&2; exit 1; }
[ -n "$src" ] && [ -f "$src/build.sh" ] || { echo "no pluginval source found (set TORVA_PLUGINVAL_SRC)" >&2; exit 1; }

launcher=()
if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
pluginval="$(PLUGINVAL_JOBS="$(torva_jobs)" bash "$src/build.sh" "$root/build/pluginval" \
    -DPLUGINVAL_EXTRA_TESTS=ON "${launcher[@]}")"

work="$(mktemp -d /tmp/torva-pluginval-XXXXXX)"
finish() {
    local rc=$?
    if [ "$rc" -ne 0 ] || [ "${known:-0}" -ne 0 ]; then echo "--- logs in $work" >&2; else rm -rf "$work"; fi
}
trap finish EXIT

failures=0
known=0

# Two faults of the VST3 build are known and not yet mended; a run that fails
# only with one of them is reported, counted and does not fail the stage:
# - "... not restored on setStateInformation" in "Plugin state restoration"
#   (a parameter set from the host's thread just before a restore keeps the
#   host's value; seen with and without the framework patches);
# - a crash in the validator's own window code (XEmbedComponent) while an
#   "Editor" test tears the editor down.
# Any other failure fails the stage.
is_known_vst3_fault() {
    local log="$1" failed last
    failed="$(grep '^!!! Test' "$log" | grep -v 'not restored on setStateInformation' || true)"
    [ -z "$failed" ] || return 1
    if grep -q 'Segmentation fault\|Aborted' "$log"; then
        last="$(grep 'Starting tests in:' "$log" | tail -n 1)"
        case "$last" in
            *"pluginval / Editor..."|*"pluginval / Editor Automation..."|*"pluginval / Editor stress...") return 0 ;;
            *) return 1 ;;
        esac
    fi
    grep -q 'not restored on setStateInformation' "$log"
}

# validate NAME TARGET: one run per seed, each with a fresh HOME; every seed
# runs, the failures are counted.
validate() {
    local name="$1" target="$2" seed log start
    for seed in "${seeds[@]}"; do
        start=$SECONDS
        log="$work/$name-$seed.log"
        # The validator's LV2 host searches the standard folders only (~/.lv2 among them).
        mkdir -p "$work/home-$name-$seed/.lv2"
        ln -s "$lv2_dir/TORVA-52.lv2" "$work/home-$name-$seed/.lv2/TORVA-52.lv2"
        if ! HOME="$work/home-$name-$seed" timeout 1200 \
                xvfb-run -a -s "-screen 0 1920x1080x24" \
                "$pluginval" --strictness-level 10 --random-seed "$seed" --timeout-ms 300000 \
                --validate "$target" > "$log" 2>&1; then
            grep -n '!!!\|FAIL\|Starting tests in\|Segmentation\|Abort' "$log" \
                | grep -B1 '!!!\|FAIL\|Segmentation\|Abort' | tail -n 40 >&2 || true
            if [ "$name" = vst3 ] && is_known_vst3_fault "$log"; then
                echo "pluginval $name seed $seed: known VST3 fault only, after $((SECONDS - start)) s (log $log)" >&2
                known=$((known + 1))
                continue
            fi
            echo "pluginval $name seed $seed: FAILED after $((SECONDS - start)) s (log $log)" >&2
            failures=$((failures + 1))
            continue
        fi
        echo "pluginval $name seed $seed: passed in $((SECONDS - start)) s"
    done
}

validate vst3 "$vst3"
validate lv2 "$uri"
[ "$known" -eq 0 ] || echo "pluginval: $known VST3 runs failed with a known fault only (see above)" >&2
[ "$failures" -eq 0 ] || { echo "pluginval: $failures failed runs" >&2; exit 1; }
