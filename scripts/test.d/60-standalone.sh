#!/usr/bin/env bash
# The standalone application as a user meets it, under a virtual display:
#  1. it starts with no audio device, shows its window, stays up five seconds
#     and quits cleanly (exit code 0) when asked as a desktop asks (SIGTERM);
#  2. a state with a changed parameter, seeded in its own settings file, is
#     still there after a start and a quit (by closing its window);
#  3. with a JACK server (dummy driver) and its input unmuted, audio played
#     into it comes out processed: the recordings must match the processor
#     run directly on the same probe (the processor tests' host comparison).
# Every run has its own temporary HOME with "checkForUpdates" off, so nothing
# touches the real user folders or the network. TORVA_KEEP=1 keeps the
# temporary folder (recordings, logs) for a look after a failure.
set -euo pipefail

root="${1:?repository root}"
source "$root/scripts/lib/common.sh"
py=/usr/bin/python3
[ -x "$py" ] || py=python3

torva_needs xvfb-run xwininfo jackd jack_lsp jack-play jack-record timeout stdbuf "$py"
# The application loads the JACK client library at run time.
{ ldconfig -p || /sbin/ldconfig -p; } 2> /dev/null | grep 'libjack\.so\.0 ' > /dev/null || { echo "missing the JACK client library (libjack.so.0)" >&2; exit 1; }
torva_checking_only && exit 0

app="$(find "$root/build/release/" -path '*_artefacts/Release/Standalone/*' -type f -perm -u+x 2>/dev/null | sed -n 1p)"
if [ -z "$app" ]; then
    echo "standalone application not built" >&2
    exit 1
fi

work="$(mktemp -d -t torva-standalone.XXXXXX)"
jack_pid=""
cleanup() {
    if [ -n "$jack_pid" ]; then kill "$jack_pid" 2>/dev/null || true; wait "$jack_pid" 2>/dev/null || true; fi
    if [ -n "${TORVA_KEEP:-}" ]; then echo "kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
unset XDG_DOCUMENTS_DIR || true
tool="$root/scripts/test.d/standalone_tool.py"
app_settings="$HOME/.config/TORVA-52.settings"

mkdir -p "$HOME/.config/Orlu DSP/TORVA-52"
cat > "$HOME/.config/Orlu DSP/TORVA-52/settings.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="checkForUpdates" val="0"/>
</PROPERTIES>
XML

# Starts the application under a virtual display, checks that its window is
# shown, keeps it up for the given seconds, then asks it to quit as a desktop
# does ("term": SIGTERM, "close": its window's close request) and expects a
# clean exit with code 0 within 20 s. Extra commands in $during run (in the
# display's environment) while it is up.
run_app() {
    local seconds="$1" how="$2" during="${3:-true}"
    # The checks while the application runs use the shared JACK helpers;
    # xvfb-run's shell passes no function on, so their text goes first in
    # the script.
    xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash -c "torva_jack_poll_step=$torva_jack_poll_step
$(declare -f torva_jack_lsp torva_jack_has_port torva_jack_is_connected torva_wait_for)"'
        set -u
        app="$1"; seconds="$2"; how="$3"; during="$4"; py="$5"; tool="$6"
        "$py" "$tool" make-wm-atoms || exit 1
        "$app" > "$HOME/app.log" 2>&1 &
        pid=$!
        shown=0
        for _ in $(seq 1 100); do
            if xwininfo -root -tree 2>/dev/null | grep "\"TORVA-52\"" > /dev/null; then shown=1; break; fi
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if [ "$shown" != 1 ]; then echo "no TORVA-52 window appeared" >&2; kill -KILL "$pid" 2>/dev/null; exit 1; fi
        eval "$during" || { echo "check while running failed" >&2; kill -KILL "$pid" 2>/dev/null; exit 1; }
        sleep "$seconds"
        if ! kill -0 "$pid" 2>/dev/null; then echo "the application ended by itself" >&2; wait "$pid"; exit 1; fi
        if [ "$how" = close ]; then
            "$py" "$tool" close-windows $(xwininfo -root -tree | awk '\''$2 == "\"TORVA-52\":" { print $1 }'\'') \
                || { kill -KILL "$pid"; exit 1; }
        else
            kill -TERM "$pid"
        fi
        for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        if kill -0 "$pid" 2>/dev/null; then echo "no exit 20 s after the quit request ($how)" >&2; kill -KILL "$pid"; exit 1; fi
        wait "$pid"; code=$?
        if [ "$code" != 0 ]; then echo "exit code $code after the quit request ($how)" >&2; exit 1; fi
    ' run_app "$app" "$seconds" "$how" "$during" "$py" "$tool" || { cat "$HOME/app.log" >&2 || true; return 1; }
}

echo "standalone: start without an audio device, stay up 5 s, quit on SIGTERM"
run_app 5 term
"$py" "$tool" check-state "$app_settings" --type TORVA

echo "standalone: a seeded state survives a start and a quit by closing the window"
"$py" "$tool" seed-parameter "$app_settings" input 31.5
run_app 2 close
"$py" "$tool" check-parameter "$app_settings" input 31.5

echo "standalone: audio through a JACK server comes out processed"
export JACK_DEFAULT_SERVER="torva-standalone-$$"
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
jack_pid=$!
TORVA_WAIT_STEP="$torva_jack_poll_step" torva_wait_for 20 "the JACK server to start" torva_jack_lsp \
    || { cat "$work/jackd.log" >&2; exit 1; }

# Each run starts from a fresh state on unit #0412, as the host comparison
# of the processor tests expects: "default" with every default, "keys-4x"
# with all four ratio keys and 4x oversampling, seeded into the state the
# first run saved.
mkdir -p "$HOME/Documents/Orlu DSP/TORVA-52"
printf '0412' > "$HOME/Documents/Orlu DSP/TORVA-52/new-instance.txt"
recordings="$work/recordings"
mkdir -p "$recordings"
"$py" "$tool" drop-state "$app_settings"
"$py" "$tool" seed-jack "$app_settings"
"$py" "$tool" make-signal "$recordings/probe.wav"
export JACK_PLAY_CONNECT_TO="TORVA-52:in_%d"
log_file="$HOME/.config/Orlu DSP/TORVA-52/logs/torva.log"

record_run() {
    local name="$1"
    rm -f "$log_file"
    run_app 1 term "
        TORVA_WAIT_STEP=\$torva_jack_poll_step torva_wait_for 30 'the TORVA-52 output port' torva_jack_has_port TORVA-52:out_2 \\
            || { torva_jack_lsp >&2; exit 1; }
        jack-record -p 'TORVA-52:out_%d' -n 2 '$recordings/$name.wav' > '$work/record.log' 2>&1 &
        rec=\$!
        TORVA_WAIT_STEP=\$torva_jack_poll_step torva_wait_for 30 'the recorder to connect' torva_jack_is_connected TORVA-52:out_2 \\
            || exit 1
        timeout 60 jack-play -c 3 '$recordings/probe.wav' > '$work/play.log' 2>&1 \
            || { echo 'jack-play did not play the probe within 60 s' >&2; exit 1; }
        sleep 1
        kill -INT \$rec
        for _ in \$(seq 1 100); do kill -0 \$rec 2>/dev/null || break; sleep 0.1; done
        if kill -0 \$rec 2>/dev/null; then echo 'jack-record did not stop within 10 s' >&2; kill -KILL \$rec; exit 1; fi
        wait \$rec || true
    "
    "$py" "$tool" latency-from-log "$log_file" > "$recordings/$name.latency"
}

record_both() {
    "$py" "$tool" drop-state "$app_settings"
    "$py" "$tool" seed-jack "$app_settings"
    record_run default
    "$py" "$tool" seed-parameter "$app_settings" ratio2 1 ratio3 1 ratio4 1 os 2
    record_run keys-4x
}

# The processor tests hold the comparison with the processor run directly;
# until they are built, the level step between the probe's two tones
# tells processed audio from a plain copy.
processor_tests="$root/build/release/tests/test_processor"
compare_recordings() {
    if [ -x "$processor_tests" ] && "$processor_tests" --gtest_list_tests --gtest_filter='LiveHost.*' | grep '^  ' > /dev/null; then
        (cd "$work" && TORVA_LIVE_HOST_DIR="$recordings" torva_gtest "$processor_tests" --gtest_filter='LiveHost.*')
    elif torva_in_ci; then
        echo "standalone: missing the processor tests' host comparison ($processor_tests)" >&2
        return 1
    else
        "$py" "$tool" check-processed "$recordings/probe.wav" "$recordings/default.wav"
    fi
}

# A real-time host on a loaded machine can drop a block (an xrun), which no
# comparison can tell from a fault: one fresh recording is allowed before the
# stage fails.
record_both
if ! compare_recordings; then
    echo "standalone: the recordings differ; recording once more in case the host dropped a block" >&2
    record_both
    compare_recordings
fi
echo "standalone: all checks passed"
