#!/usr/bin/env bash
# Idle cost: CPU seconds per second of one idle LV2 instance (instantiated and
# activated, no audio running) in a small lilv host, for the host alone, a
# bare JUCE pass-through built like the product, TORVA-52, and an LV2 peer
# (Debian's LSP stereo compressor, run as a black box, when installed).
# The cases run in turns, one process at a time; each figure is the lowest of
# the rounds (other work on the machine only adds to a measurement).
# TORVA_REFERENCE_BUNDLE may name another build's TORVA-52.lv2 folder (a copy
# kept from before a change), measured in the same turns as "TORVA-52 (ref)".
#
#   [TORVA_REFERENCE_BUNDLE=DIR] bench/idle-cost.sh [BUILD_DIR] [ROUNDS] [SECONDS]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"
rounds="${2:-5}"
seconds="${3:-10}"
host="$build/tests/lv2host/torva_lv2_host"
torva_bundle="$build/plugin/TorvaPlugin_artefacts/Release/LV2/TORVA-52.lv2"
pass_bundle="$build/bench/passthrough/TorvaPassThrough_artefacts/Release/LV2/TORVA-pass-through.lv2"
peer="http://lsp-plug.in/plugins/lv2/compressor_stereo"
torva_uri="http://plugins.orlu-dsp.invalid/torva-52"
reference="${TORVA_REFERENCE_BUNDLE:-}"

[ -x "$host" ] && [ -d "$torva_bundle" ] && [ -d "$pass_bundle" ] ||
    { echo "build the Release configuration with plug-ins, tests and benchmarks first" >&2; exit 1; }

names=("host alone" "JUCE pass-through" "TORVA-52")
cases=("none" "http://plugins.orlu-dsp.invalid/torva-pass-through $pass_bundle"
       "$torva_uri $torva_bundle")
if [ -n "$reference" ]; then
    [ -d "$reference" ] || { echo "no bundle folder $reference" >&2; exit 1; }
    names+=("TORVA-52 (ref)")
    cases+=("$torva_uri $reference")
fi
peer_index=""
if lv2info "$peer" > /dev/null 2>&1; then
    peer_index="${#cases[@]}"
    names+=("LSP compressor (peer)")
    cases+=("$peer")
else
    echo "(no LV2 peer: install lsp-plugins-lv2 to measure one)" >&2
fi

declare -a best
for ((round = 1; round <= rounds; ++round)); do
    for i in "${!cases[@]}"; do
        read -r uri bundle <<< "${cases[$i]}"
        value="$("$host" idle "$uri" "$seconds" ${bundle:+"$bundle"})"
        if [ -z "${best[$i]:-}" ] || awk -v a="$value" -v b="${best[$i]}" 'BEGIN { exit !(a < b) }'; then
            best[$i]="$value"
        fi
    done
done

printf '%-24s %14s %12s %10s\n' "instance" "% of a core" "vs JUCE" "vs peer"
for i in "${!cases[@]}"; do
    awk -v n="${names[$i]}" -v v="${best[$i]}" -v j="${best[1]}" -v p="${peer_index:+${best[$peer_index]}}" 'BEGIN {
        vs_peer = (p == "" || p == 0) ? "-" : sprintf ("%.2fx", v / p);
        printf "%-24s %14.3f %11.2fx %10s\n", n, 100 * v, (j > 0 ? v / j : 0), vs_peer }'
done
echo "goal: TORVA-52 under 0.5 % of a core per idle instance"
