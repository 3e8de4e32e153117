#!/bin/sh
# Runs a window test program on its own virtual display with a temporary home, bounded in
# time. Xvfb picks a free display number itself (-displayfd), so parallel runs never collide.
# ALSA gets an empty configuration, so no real sound device is ever seen or opened.
set -eu
home=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$home/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$home"' EXIT

tries=0
until [ -s "$home/display" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 200 ] || ! kill -0 $xvfb 2>/dev/null; then
        echo "with-display.sh: Xvfb did not start" >&2
        exit 1
    fi
    sleep 0.05
done

: > "$home/alsa.conf"
env -u XDG_CONFIG_HOME DISPLAY=":$(head -n 1 "$home/display")" HOME="$home" \
    ALSA_CONFIG_PATH="$home/alsa.conf" ZOR_CREDENTIAL_STORE=memory \
    timeout -k 5 150 "$@"
