# Shared by scripts/test and scripts/run.

# Each step's heading carries the time since the script started, so that a
# log shows what every stage cost.
torva_say() { printf '\n==> %s  [%d:%02d:%02d]\n' "$*" $((SECONDS / 3600)) $((SECONDS / 60 % 60)) $((SECONDS % 60)); }

torva_jobs() {
    if [ -n "${TORVA_JOBS:-}" ]; then echo "$TORVA_JOBS"; else nproc; fi
}

# Under CI (CI=true) nothing may be left out: a check that cannot run for
# want of a tool or a source fails instead of being skipped.
torva_in_ci() {
    case "${CI:-}" in
        [Tt][Rr][Uu][Ee] | 1 | [Yy][Ee][Ss]) return 0 ;;
        *) return 1 ;;
    esac
}

# Whether a stage was started only to check what it needs (scripts/test
# does this for every stage before it builds anything).
torva_checking_only() { [ "${TORVA_CHECK_ONLY:-0}" = 1 ]; }

# Whether a stage was started only to build what it needs, ahead of its turn
# (scripts/test does this in the background for a stage whose build needs
# nothing of the others).
torva_building_only() { [ "${TORVA_BUILD_ONLY:-0}" = 1 ]; }

# torva_needs TOOL...: fails, naming each one, when a command is missing.
torva_needs() {
    local missing=() tool
    for tool in "$@"; do
        command -v "$tool" > /dev/null 2>&1 || missing+=("$tool")
    done
    [ "${#missing[@]}" -eq 0 ] && return 0
    echo "$(basename "$0"): missing command(s): ${missing[*]}" >&2
    return 1
}

# torva_jack_lsp ARGS...: jack_lsp, given at most 10 s. The JACK client
# library can hang for good in jack_client_close after the listing is
# printed, when another client changes the graph meanwhile (seen in the
# standalone and LV2 host stages), so the listing is taken line by line as it
# comes: a call cut short after printing still counts, one that printed
# nothing fails. Each call is a client of its own: poll with it at most twice
# a second (torva_jack_poll_step).
torva_jack_lsp() {
    local out
    out="$(timeout -k 2 10 stdbuf -oL jack_lsp "$@" 2> /dev/null)" || [ -n "$out" ] || return 1
    printf '%s\n' "$out"
}

torva_jack_poll_step=0.5

# torva_jack_has_port PORT: the port exists (the whole name).
torva_jack_has_port() { torva_jack_lsp | grep -x "$1" > /dev/null; }

# torva_jack_is_connected PORT: the port has a peer (jack_lsp -c lists the
# peers of a port indented below it).
torva_jack_is_connected() { torva_jack_lsp -c "$1" | grep '^ ' > /dev/null; }

# torva_wait_for SECONDS WHAT COMMAND...: runs COMMAND (quietly) every tenth
# of a second (every TORVA_WAIT_STEP seconds where that is set) until it
# succeeds; after SECONDS it fails, saying WHAT it was waiting for.
torva_wait_for() {
    local seconds="$1" what="$2"
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@" > /dev/null 2>&1; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "gave up after ${seconds} s waiting for $what" >&2
            return 1
        fi
        sleep "${TORVA_WAIT_STEP:-0.1}"
    done
}

# torva_ended PID: whether the process has ended.
torva_ended() { ! kill -0 "$1" 2> /dev/null; }

# torva_wait_pid SECONDS WHAT PID: waits for a child process to end and
# returns its exit code; after SECONDS it kills it and returns 124 (as
# timeout does), saying WHAT it was waiting for.
torva_wait_pid() {
    local seconds="$1" what="$2" pid="$3" rc=0
    if ! torva_wait_for "$seconds" "$what" torva_ended "$pid"; then
        kill -KILL "$pid" 2> /dev/null || true
        wait "$pid" 2> /dev/null || true
        return 124
    fi
    wait "$pid" || rc=$?
    return "$rc"
}

# torva_gtest EXECUTABLE ARGS...: runs a selection of GoogleTest cases and
# fails when none ran or one was skipped, as well as when one failed: a
# stage whose tests did not run has checked nothing.
torva_gtest() {
    local log rc=0
    log="$(mktemp /tmp/torva-gtest-XXXXXX.log)"
    "$@" > "$log" 2>&1 || rc=$?
    cat "$log"
    if [ "$rc" -eq 0 ]; then
        if grep -q '^\[  SKIPPED \]' "$log"; then
            echo "$(basename "$1"): skipped tests in a stage that needs them ($*)" >&2
            rc=1
        elif ! grep -q '^\[       OK \]' "$log"; then
            echo "$(basename "$1"): no test ran ($*)" >&2
            rc=1
        fi
    fi
    rm -f "$log"
    return "$rc"
}

# torva_pluginval_source ROOT: prints the validator's source folder
# (TORVA_PLUGINVAL_SRC, or shared/tools/pluginval beside the checkout or one
# level above it), or nothing when there is none.
torva_pluginval_source() {
    local root="$1" candidate
    if [ -n "${TORVA_PLUGINVAL_SRC:-}" ]; then
        [ -f "$TORVA_PLUGINVAL_SRC/build.sh" ] && (cd "$TORVA_PLUGINVAL_SRC" && pwd)
        return 0
    fi
    for candidate in "$root/../shared/tools/pluginval" "$root/../../shared/tools/pluginval"; do
        [ -f "$candidate/build.sh" ] && { (cd "$candidate" && pwd); return 0; }
    done
    return 0
}

# The Release configuration: scripts/test's first build and scripts/run's,
# which share build/release without reconfiguring each other.
TORVA_RELEASE_OPTIONS=(
    -DCMAKE_BUILD_TYPE=Release -DTORVA_BUILD_PLUGINS=ON -DTORVA_BUILD_TESTS=ON -DTORVA_BUILD_BENCH=ON
    -DTORVA_UNITY_TESTS=ON
)

# Debian packages the build, the tests and the application need.
TORVA_PACKAGES=(
    build-essential cmake ninja-build pkg-config git
    juce-modules-source lv2-dev
    libasound2-dev libjack-jackd2-dev libcurl4-gnutls-dev libfreetype-dev libfontconfig1-dev
    libpng-dev libjpeg-dev zlib1g-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev libgl-dev
    libgtest-dev libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth x11-utils
    jackd2 jalv jack-tools lilv-utils liblilv-dev sordi
    openssl python3
)

torva_install_packages() {
    local missing=()
    local pkg
    for pkg in "${TORVA_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep "install ok installed" > /dev/null; then
            missing+=("$pkg")
        fi
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        return 0
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "missing packages (run as root to install): ${missing[*]}" >&2
        return 1
    fi
    torva_say "installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # jackd2 asks whether to enable real-time scheduling; answer for it.
    echo "jackd2 jackd/tweak_rt_limits boolean false" | debconf-set-selections
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
}
