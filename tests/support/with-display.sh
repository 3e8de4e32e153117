#!/bin/sh
# Runs a window test program on its own virtual display with a temporary home, bounded in
# time. The display number is taken from a high range (programs without DISPLAY fall back
# to :0, which must never be ours); a number another run holds makes Xvfb stop at once, and
# the next one is tried. The display is ours once our own server says it is ready (it writes
# its number to -displayfd when it accepts connections): a socket of that number may be
# another run's, whose server ends with it. A server that is still starting is waited for
# (on a loaded machine that takes seconds), up to a minute. ALSA gets an empty configuration,
# so no real sound device is ever seen or opened. ZOR_DISPLAY_SECONDS sets the time limit
# (150 seconds by default).
set -eu
home=$(mktemp -d)
xvfb=
trap '[ -n "$xvfb" ] && kill $xvfb 2>/dev/null; rm -rf "$home"' EXIT

# A server that has ended stays a zombie until waited for, which kill -0 still finds.
running() {
    state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 1
    [ -n "$state" ] && [ "$state" != Z ]
}

number=$((200 + $$ % 500))
attempt=0
while :; do
    attempt=$((attempt + 1))
    if [ $attempt -gt 20 ]; then
        echo "with-display.sh: no virtual display could be started" >&2
        exit 1
    fi
    ready="$home/display-$number"
    Xvfb ":$number" -screen 0 1920x1200x24 -nolisten tcp -displayfd 3 3>"$ready" >/dev/null 2>&1 &
    xvfb=$!
    started=$(date +%s)
    while running $xvfb && [ ! -s "$ready" ] && [ $(($(date +%s) - started)) -lt 60 ]; do
        sleep 0.05
    done
    if running $xvfb && [ -s "$ready" ]; then
        break
    fi
    kill $xvfb 2>/dev/null || true
    wait $xvfb 2>/dev/null || true
    xvfb=
    number=$((number + 1))
done

: > "$home/alsa.conf"
# In the checked (sanitizer) build: the X client libraries the framework loads at run time
# keep allocations LeakSanitizer cannot attribute (they show as an unknown module), so leak
# checking is off for the window tests; the headless tests check the same classes for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
env -u XDG_CONFIG_HOME DISPLAY=":$number" HOME="$home" \
    ALSA_CONFIG_PATH="$home/alsa.conf" ZOR_CREDENTIAL_STORE=memory \
    timeout -k 5 "${ZOR_DISPLAY_SECONDS:-150}" "$@"
