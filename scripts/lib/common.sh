# Shared by scripts/test and scripts/run.

torva_say() { printf '\n==> %s\n' "$*"; }

torva_jobs() {
    if [ -n "${TORVA_JOBS:-}" ]; then echo "$TORVA_JOBS"; else nproc; fi
}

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
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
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
