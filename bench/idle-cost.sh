#!/usr/bin/env bash
# What one instance costs when nothing happens, and what its timers cost while
# it runs: TORVA-52 beside two Debian compressors (LSP's stereo compressor and
# ZamCompX2, run as black boxes only), in the same hosts, in the same run.
#
# 1. Idle, in a small lilv host (tests/lv2host, "torva_lv2_host idle"): the
#    plug-in instantiated and activated, not run. For the host alone, a bare
#    JUCE pass-through built like the product, TORVA-52 and the peers: the
#    process's CPU in % of one core, and each thread's wake-ups per second.
# 2. Running, in jalv under a JACK server with the dummy driver (48 kHz, 512
#    frames), at default settings, with a click track on every audio input:
#    the process's CPU and each thread's CPU and wake-ups, and the framework
#    timer thread's share of the instance's CPU (the whole jalv process).
#
# The cases run in turns, one process at a time; each figure comes from the
# round with the lowest process CPU (other work on the machine only adds to
# a measurement). TORVA_REFERENCE_BUNDLE may name another build's TORVA-52.lv2
# folder (a copy kept from before a change), measured in the same turns as
# "TORVA-52 (ref)". Run as root, the script installs the peers' Debian
# packages (lsp-plugins-lv2, zam-plugins) when they are missing; nothing else
# installs them.
#
#   [TORVA_REFERENCE_BUNDLE=DIR] bench/idle-cost.sh [BUILD_DIR] [ROUNDS] [SECONDS]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/lib/common.sh"
build="$(cd "${1:-$root/build/release}" && pwd)"
rounds="${2:-5}"
seconds="${3:-10}"
host="$build/tests/lv2host/torva_lv2_host"
torva_bundle="$build/plugin/TorvaPlugin_artefacts/Release/LV2/TORVA-52.lv2"
pass_bundle="$build/bench/passthrough/TorvaPassThrough_artefacts/Release/LV2/TORVA-pass-through.lv2"
torva_uri="http://plugins.orlu-dsp.invalid/torva-52"
pass_uri="http://plugins.orlu-dsp.invalid/torva-pass-through"
lsp_uri="http://lsp-plug.in/plugins/lv2/compressor_stereo"
zam_uri="urn:zamaudio:ZamCompX2"
reference="${TORVA_REFERENCE_BUNDLE:-}"
[ -z "$reference" ] || reference="$(cd "$reference" && pwd)"

[ -x "$host" ] && [ -d "$torva_bundle" ] && [ -d "$pass_bundle" ] ||
    { echo "build the Release configuration with plug-ins, tests and benchmarks first" >&2; exit 1; }
[ -z "$reference" ] || [ -d "$reference" ] || { echo "no bundle folder $reference" >&2; exit 1; }

# The peers: Debian's packages, installed here only.
if ! lv2info "$lsp_uri" > /dev/null 2>&1 || ! lv2info "$zam_uri" > /dev/null 2>&1; then
    if [ "$(id -u)" = 0 ] && command -v apt-get > /dev/null; then
        echo "installing the peers (lsp-plugins-lv2, zam-plugins)" >&2
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q lsp-plugins-lv2 zam-plugins > /dev/null
    fi
fi

# Each case: a name, a URI ("none": the host alone) and a bundle folder
# ("" for a system-wide one).
names=() uris=() bundles=()
add_case() { names+=("$1"); uris+=("$2"); bundles+=("$3"); }
add_case "host alone" none ""
add_case "JUCE pass-through" "$pass_uri" "$pass_bundle"
add_case "TORVA-52" "$torva_uri" "$torva_bundle"
[ -z "$reference" ] || add_case "TORVA-52 (ref)" "$torva_uri" "$reference"
for peer in "LSP compressor|$lsp_uri" "ZamCompX2|$zam_uri"; do
    if lv2info "${peer#*|}" > /dev/null 2>&1; then
        add_case "${peer%%|*}" "${peer#*|}" ""
    else
        echo "(no ${peer%%|*}: install its Debian package to measure it)" >&2
    fi
done

work="$(mktemp -d /tmp/torva-idle-XXXXXX)"
pids=()
finish() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2> /dev/null || true; done
    rm -rf "$work"
}
trap finish EXIT

# Keeps the output of the round with the lowest first line (the process CPU).
keep_lowest() {
    local file="$1" candidate="$2"
    if [ ! -s "$file" ] || awk -v a="$(head -n 1 "$candidate")" -v b="$(head -n 1 "$file")" 'BEGIN { exit !(a < b) }'; then
        cp "$candidate" "$file"
    fi
}

# Prints a measurement: the process CPU, then each thread that woke or ran.
report() {
    local name="$1" file="$2"
    awk -v n="$name" 'NR == 1 { printf "%-22s %9.3f %% of a core\n", n, 100 * $1; next }
        { cpu = $2; w = $3; name = $4; for (k = 5; k <= NF; ++k) name = name " " $k; wake += w
          printf "    %-20s %9.4f %%  %8.2f wake-ups/s\n", name, 100 * cpu, w }
        END { printf "    %-20s %11s  %8.2f wake-ups/s\n", "all threads", "", wake }' "$file"
}

echo "== idle: instantiated and activated, not running (lilv host, $rounds rounds of $seconds s, lowest)"
for ((round = 1; round <= rounds; ++round)); do
    for i in "${!names[@]}"; do
        "$host" idle "${uris[$i]}" "$seconds" ${bundles[$i]:+"${bundles[$i]}"} > "$work/idle-now"
        keep_lowest "$work/idle-$i" "$work/idle-now"
    done
done
for i in "${!names[@]}"; do report "${names[$i]}" "$work/idle-$i"; done
echo "goal: TORVA-52 at most 0.05 % of a core and 3 wake-ups per second, all its threads together"

# The running host: jalv under a JACK server with the dummy driver.
if ! command -v jalv > /dev/null || ! command -v jackd > /dev/null || ! command -v jack_metro > /dev/null; then
    echo "(no jalv, jackd or jack_metro: the running figures are left out)" >&2
    exit 0
fi

export JACK_DEFAULT_SERVER="torva-bench-$$"
export JACK_NO_START_SERVER=1
export JACK_NO_AUDIO_RESERVATION=1
jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
pids+=($!)
timeout 20 jack_wait -w > /dev/null 2>&1
jack_metro -n click -b 240 -f 880 -A 0.5 -D 20 > /dev/null 2>&1 &
pids+=($!)

# Sum of every thread's time on a core (ns) and sleeps, one line per thread.
sample_threads() {
    local pid="$1" task
    for task in /proc/"$pid"/task/*; do
        printf '%s %s %s %s\n' "${task##*/}" "$(cut -d ' ' -f 1 "$task/schedstat" 2> /dev/null || echo 0)" \
            "$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status" 2> /dev/null || echo 0)" \
            "$(cat "$task/comm" 2> /dev/null)"
    done
}

# run_jalv CASE_INDEX OUTPUT: one round of the running host.
run_jalv() {
    local i="$1" out="$2" lv2_path="/usr/lib/x86_64-linux-gnu/lv2:/usr/lib/lv2"
    [ -z "${bundles[$i]}" ] || lv2_path="$work/bundle-$i"
    mkdir -p "$work/bundle-$i" "$work/home"
    [ -z "${bundles[$i]}" ] || ln -sfn "${bundles[$i]}" "$work/bundle-$i/"
    rm -f "$work/cmd"
    mkfifo "$work/cmd"
    exec 3<> "$work/cmd"
    HOME="$work/home" LV2_PATH="$lv2_path" jalv -x -n measured "${uris[$i]}" <&3 > "$work/jalv.log" 2>&1 &
    local jalv=$!
    pids+=("$jalv")
    local tries
    for tries in $(seq 100); do
        torva_jack_lsp | grep "^measured:" > /dev/null && break
        sleep 0.1
    done
    local port
    torva_jack_lsp | grep "^measured:" | while read -r port; do
        jack_connect click:240_bpm "$port" > /dev/null 2>&1 || true
    done
    sleep 3
    sample_threads "$jalv" > "$work/before"
    local start end
    start="$(date +%s.%N)"
    sleep "$seconds"
    sample_threads "$jalv" > "$work/after"
    end="$(date +%s.%N)"
    kill "$jalv" 2> /dev/null || true
    local status=0
    wait "$jalv" 2> /dev/null || status=$?
    exec 3>&-
    if [ "$status" != 0 ] && [ "$status" != 143 ]; then
        echo "(jalv with ${names[$i]} ended with status $status; its last lines:)" >&2
        tail -n 5 "$work/jalv.log" >&2
    fi
    # First line: the process's CPU in cores; then "thread CPU WAKE-UPS NAME".
    awk -v wall="$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" '
        NR == FNR { cpu0[$1] = $2; sleeps0[$1] = $3; next }
        { c = ($2 - cpu0[$1]) * 1e-9 / wall; w = ($3 - sleeps0[$1]) / wall; total += c
          name = $4; for (k = 5; k <= NF; ++k) name = name " " $k
          line[++n] = sprintf ("thread %.6f %.2f %s", c, w, name) }
        END { printf "%.6f\n", total; for (k = 1; k <= n; ++k) print line[k] }' "$work/before" "$work/after" > "$out"
}

running=()
for i in "${!names[@]}"; do
    [ "${uris[$i]}" != none ] && [ "${uris[$i]}" != "$pass_uri" ] && running+=("$i")
done
running_rounds=$(( rounds < 3 ? rounds : 3 ))
echo
echo "== running: jalv, JACK dummy driver 48 kHz / 512, default settings, a click track in ($running_rounds rounds of $seconds s, lowest)"
for ((round = 1; round <= running_rounds; ++round)); do
    for i in "${running[@]}"; do
        run_jalv "$i" "$work/run-now"
        keep_lowest "$work/run-$i" "$work/run-now"
    done
done
for i in "${running[@]}"; do
    report "${names[$i]}" "$work/run-$i"
    awk 'NR == 1 { total = $1; next } /JUCE Timer$/ { timer += $2; found = 1 }
         END { if (total > 0 && found) printf "    framework timer thread: %.1f %% of the instance (the jalv process)\n", 100 * timer / total }' "$work/run-$i"
done
echo "goal: TORVA-52's framework timer thread at most 3 % of the instance's CPU"
