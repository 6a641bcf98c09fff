#!/usr/bin/env bash
# The LV2 build in a host we did not write: a JACK server with the dummy
# driver, jalv running the plug-in, jack-play feeding a probe file and
# jack-record taking the output, once at default settings and once with all
# four keys latched and 4x oversampling. test_processor then compares each
# recording with the probe processed by the processor directly (same
# settings, same unit: both homes hold "0412" in new-instance.txt).
#
# Every process started here is ended by its id.
set -euo pipefail

root="$1"
source "$root/scripts/lib/common.sh"
build="$root/build/release"
bundles="$build/plugin/TorvaPlugin_artefacts/Release/LV2"
uri="http://plugins.orlu-dsp.invalid/torva-52"
rate=48000
period=512

torva_needs jackd jack_wait jack_lsp jalv jack-play jack-record lv2info stdbuf mkfifo timeout python3
torva_checking_only && exit 0

[ -f "$bundles/TORVA-52.lv2/manifest.ttl" ] || { echo "no LV2 build in $bundles" >&2; exit 1; }

work="$(mktemp -d /tmp/torva-lv2-XXXXXX)"
pids=()
stop_all() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do torva_wait_pid 10 "process $pid to end" "$pid" || true; done
    pids=()
}
forget() {
    local keep=() pid
    for pid in "${pids[@]}"; do [ "$pid" = "$1" ] || keep+=("$pid"); done
    pids=("${keep[@]}")
}
finish() {
    local rc=$?
    stop_all
    if [ "$rc" -ne 0 ]; then
        echo "--- logs in $work" >&2
        tail -n 20 "$work"/*.log >&2 || true
    else
        rm -rf "$work"
    fi
}
trap finish EXIT

export HOME="$work/home"
mkdir -p "$HOME/Documents/Orlu DSP/TORVA-52"
printf '0412' > "$HOME/Documents/Orlu DSP/TORVA-52/new-instance.txt"
export LV2_PATH="$bundles"
# One fixed name: JACK keeps a small table of server names in shared memory,
# and a stale entry is reclaimed only by a server of the same name.
export JACK_DEFAULT_SERVER="torva-lv2-test"
export JACK_NO_START_SERVER=1
export JACK_NO_AUDIO_RESERVATION=1

lv2info "$uri" > "$work/lv2info.log"

python3 "$root/scripts/test.d/lv2-probe.py" "$work/probe.wav" "$rate"
probe_seconds="$(python3 -c "import os,sys; print(int(os.path.getsize(sys.argv[1]) / (8 * $rate)) + 3)" "$work/probe.wav")"

# Synchronous: the server waits for the plug-in to finish each period, so a
# loaded machine slows the run down instead of dropping audio.
jackd -n "$JACK_DEFAULT_SERVER" --no-realtime --sync --timeout 10000 -d dummy -r "$rate" -p "$period" > "$work/jackd.log" 2>&1 &
pids+=($!)
timeout 20 jack_wait -w > /dev/null 2>&1 || { echo "the JACK server did not start within 20 s" >&2; exit 1; }

# Deadlines long enough for a loaded machine; they cost nothing otherwise.
wait_for_port() { TORVA_WAIT_STEP="$torva_jack_poll_step" torva_wait_for 60 "port $1 to appear" torva_jack_has_port "$1"; }
wait_for_connection() {
    TORVA_WAIT_STEP="$torva_jack_poll_step" torva_wait_for 60 "port $1 to be connected" torva_jack_is_connected "$1"
}
# The latency JACK gives for the instance's output, as the comparison reads it.
reported_latency() {
    torva_jack_lsp -l torva:audio_out_1 | sed -n 's/.*playback latency = \[ \([0-9]*\) .*/\1/p' | sed -n 1p
}
has_latency() { [ "$(reported_latency)" = "$1" ]; }

# record NAME [jalv options...]
record() {
    local name="$1"; shift
    local fifo="$work/$name.cmd"
    mkfifo "$fifo"

    # jalv reads commands from standard input; the fifo stays open on
    # descriptor 3 so that it never sees the end of its input.
    exec 3<> "$fifo"
    stdbuf -oL -eL jalv -x -n torva "$@" "$uri" <&3 > "$work/$name-jalv.log" 2>&1 &
    local jalv=$!
    pids+=("$jalv")
    wait_for_port torva:audio_out_2

    # The settings have landed once the instance reports the latency they
    # bring; a probe played before would meet the switch.
    local expected
    expected="$(cat "$work/$name.latency-expected")"
    TORVA_WAIT_STEP="$torva_jack_poll_step" torva_wait_for 60 "the $name run's latency of $expected samples" \
        has_latency "$expected"

    jack-record -n 2 -p "torva:audio_out_%d" -t "$probe_seconds" "$work/$name.wav" > "$work/$name-record.log" 2>&1 &
    local recorder=$!
    pids+=("$recorder")
    wait_for_connection torva:audio_out_2

    # Zero-order hold: the player's default resampler would alter samples.
    JACK_PLAY_CONNECT_TO="torva:audio_in_%d" timeout 60 \
        jack-play -c 3 -u -n "player-$name" "$work/probe.wav" > "$work/$name-play.log" 2>&1

    torva_wait_pid $((probe_seconds + 60)) "jack-record to end its $probe_seconds s ($name)" "$recorder"
    forget "$recorder"
    reported_latency > "$work/$name.latency" || true

    kill "$jalv"
    local rc=0
    torva_wait_pid 20 "jalv to quit ($name)" "$jalv" || rc=$?
    [ "$rc" -ne 124 ] || exit 1
    forget "$jalv"
    exec 3>&-
}

# The host runs and their settings are those of
# tests/processor/LiveHostComparisonTests.cpp, which writes their states.
TORVA_LIVE_HOST_DIR="$work" torva_gtest "$build/tests/test_processor" --gtest_filter='LiveHost.eachHostRuns*'
# The default run starts from a fresh instance: its unit comes from
# new-instance.txt; the other starts from its saved state.
record default
record keys-4x -l "$work/keys-4x-state"

stop_all

TORVA_LIVE_HOST_DIR="$work" torva_gtest "$build/tests/test_processor" --gtest_filter='LiveHost.anLv2Host*'
