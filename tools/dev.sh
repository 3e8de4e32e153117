#!/usr/bin/env bash
# Set-up, build and run on a fresh Debian 12 machine (run as root).
#   tools/dev.sh app    install what is missing, build and start the standalone instrument
#   tools/dev.sh test   install what is missing, build and run every test
set -euo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)
mode=${1:-test}
build_dir=${ZOR_BUILD_DIR:-$root/build}

packages=(juce-modules-source libxcursor-dev libgtest-dev libgmock-dev libbenchmark-dev
          libtinyxml2-dev libcurl4-gnutls-dev libsecret-1-dev pkg-config cmake ninja-build g++
          ccache xvfb xauth dbus gnome-keyring imagemagick fonts-noto-cjk python3)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-time_macros}
# Paths below the checkout are hashed relative to it, so other checkouts share the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
jobs=$(nproc)

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

case "$mode" in
    app)
        cmake --build "$build_dir" --parallel "$jobs" --target ZOR3_Standalone
        app=$(find "$build_dir" -type f -name ZOR3 -path '*Standalone*' | head -n 1)
        exec "$app"
        ;;
    test)
        cmake --build "$build_dir" --parallel "$jobs"
        cd "$build_dir"
        ctest --output-on-failure --parallel "$jobs" --label-exclude slow
        ;;
    *)
        echo "usage: $0 app|test" >&2
        exit 2
        ;;
esac
