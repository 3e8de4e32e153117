#!/bin/sh
# Runs a window test program on a virtual display with a temporary home, bounded in time.
# ALSA gets an empty configuration, so no real sound device is ever seen or opened.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
: > "$home/alsa.conf"
env -u XDG_CONFIG_HOME HOME="$home" ALSA_CONFIG_PATH="$home/alsa.conf" ZOR_CREDENTIAL_STORE=memory \
    timeout -k 5 150 xvfb-run -a -s "-screen 0 1920x1200x24" "$@"
