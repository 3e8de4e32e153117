#!/usr/bin/env bash
# install-test.sh INSTALL_SCRIPT BUILD_DIR WITH_DISPLAY
set -euo pipefail
script=$1
build=$2
display=$3
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
failures=0
check() { if ! eval "$1"; then echo "FAILED: $2" >&2; failures=$((failures + 1)); fi; }

# The script refuses root, so a test started as root runs it as an unprivileged user that
# owns the temporary home ("nobody", through setpriv: no account is created for the test).
# The checkout and its build may lie where only root can reach them (a clone in a folder
# made by mktemp -d is root's alone), so that user keeps the one right to read and search
# any folder; what it writes, it writes as itself.
if [ "$(id -u)" -eq 0 ]; then
    player_uid=$(id -u nobody)
    player_gid=$(id -g nobody)
    as_player() {
        setpriv --reuid="$player_uid" --regid="$player_gid" --clear-groups \
            --inh-caps=+dac_read_search --ambient-caps=+dac_read_search -- "$@"
    }
else
    as_player() { "$@"; }
fi

# A home with things of the player's own that must survive both forms.
mkdir -p "$home/.vst3/Other.vst3" "$home/.local/bin" "$home/.local/share/applications"
echo keep > "$home/.vst3/Other.vst3/file"
echo keep > "$home/.local/bin/other"
echo keep > "$home/.local/share/applications/other.desktop"
[ "$(id -u)" -eq 0 ] && chown -R "$player_uid:$player_gid" "$home"
before=$(cd "$home" && find . | sort)

# As root: refused with a message that says whom to run it as, and nothing is written.
if [ "$(id -u)" -eq 0 ]; then
    set +e
    HOME="$home" ZOR_BUILD_DIR="$build" "$script" --no-build > /dev/null 2> "$home.err"
    status=$?
    set -e
    check '[ $status -ne 0 ] && grep -q "run it as the player" "$home.err"' "running as root is refused (status $status: $(cat "$home.err"))"
    check '[ "$(cd "$home" && find . | sort)" = "$before" ]' "a refused install writes nothing"
    rm -f "$home.err"
else
    echo "install command: not started as root, the refusal of root is not checked"
fi

as_player env HOME="$home" ZOR_BUILD_DIR="$build" "$script" --no-build > "$home.log" 2>&1 || { cat "$home.log" >&2; rm -f "$home.log"; exit 1; }
rm -f "$home.log"

check '[ -f "$home/.vst3/ZOR3.vst3/Contents/x86_64-linux/ZOR3.so" ] || [ -n "$(find "$home/.vst3/ZOR3.vst3/Contents" -name "ZOR3.so")" ]' "the instrument's bundle with its library"
check '[ -n "$(find "$home/.vst3/ZOR3 (Wrapped).vst3/Contents" -name "ZOR3 (Wrapped).so")" ]' "the wrapper's bundle with its library"
check '[ -x "$home/.local/bin/ZOR3" ]' "the standalone program, executable"
check 'cmp -s "$home/.local/bin/ZOR3" "$(find "$build" -path "*_artefacts/*Standalone/ZOR3" -type f | head -n 1)"' "the installed program is the built one"
entry=$home/.local/share/applications/zor3.desktop
check 'grep -qx "Exec=\"$home/.local/bin/ZOR3\" %f" "$entry"' "the desktop entry starts the installed program"
check 'grep -qx "Type=Application" "$entry" && grep -qx "Name=ZOR3" "$entry"' "the desktop entry's type and name"
if command -v desktop-file-validate > /dev/null; then
    check 'desktop-file-validate "$entry"' "a valid desktop entry"
fi
# The installed program runs on its own, away from the build folder: on a virtual display it
# is still running when its time is up (status 124), not ended by a fault.
set +e
ZOR_DISPLAY_SECONDS=5 "$display" "$home/.local/bin/ZOR3" > /dev/null 2>&1
status=$?
set -e
check '[ $status -eq 124 ]' "the installed program starts and keeps running (status $status)"

# Nothing but the four items (and their folders' contents) is new.
added=$(cd "$home" && find . | sort | comm -13 <(echo "$before") - | grep -v -e '^./.vst3/ZOR3.vst3/' -e '^./.vst3/ZOR3 (Wrapped).vst3/' || true)
expected=$(printf '%s\n' "./.local/bin/ZOR3" "./.local/share/applications/zor3.desktop" "./.vst3/ZOR3 (Wrapped).vst3" "./.vst3/ZOR3.vst3" | sort)
check '[ "$added" = "$expected" ]' "only the four items are added (got: $added)"

# Installing again replaces them in place.
as_player env HOME="$home" ZOR_BUILD_DIR="$build" "$script" --no-build > /dev/null
check '[ "$(cd "$home" && find . | sort | comm -13 <(echo "$before") - | grep -c -v -e "^./.vst3/ZOR3.vst3/" -e "^./.vst3/ZOR3 (Wrapped).vst3/")" = 4 ]' "a second install adds nothing more"

as_player env HOME="$home" "$script" --uninstall > /dev/null
after=$(cd "$home" && find . | sort)
check '[ "$after" = "$before" ]' "the uninstall form leaves the home as it was"

# Without a build there is nothing to install: a clear error, nothing written.
empty=$(mktemp -d)
set +e
as_player env HOME="$home" ZOR_BUILD_DIR="$empty" "$script" --no-build > /dev/null 2> "$empty.err"
status=$?
set -e
check '[ $status -ne 0 ] && grep -q "is not built" "$empty.err"' "a missing build is reported"
check '[ "$(cd "$home" && find . | sort)" = "$before" ]' "a failed install writes nothing"
rm -rf "$empty" "$empty.err"

# The configuration installed is the one the build folder's CMake cache names, whatever other
# configuration's artefacts lie beside it.
fake=$(mktemp -d)
for config in Debug Release; do
    artefacts=$fake/processor/ZOR3_artefacts/$config
    mkdir -p "$artefacts/VST3/ZOR3.vst3/Contents" "$artefacts/Standalone" \
             "$fake/wrapper/ZOR3Wrapped_artefacts/$config/VST3/ZOR3 (Wrapped).vst3/Contents"
    echo "$config" > "$artefacts/Standalone/ZOR3"
    echo "$config" > "$artefacts/VST3/ZOR3.vst3/Contents/config"
done
for cached in Release Debug; do
    printf 'CMAKE_BUILD_TYPE:STRING=%s\n' "$cached" > "$fake/CMakeCache.txt"
    chmod -R a+rX "$fake"
    as_player env HOME="$home" ZOR_BUILD_DIR="$fake" "$script" --no-build > /dev/null
    check '[ "$(cat "$home/.local/bin/ZOR3")" = "$cached" ] && [ "$(cat "$home/.vst3/ZOR3.vst3/Contents/config")" = "$cached" ]' \
        "the $cached build named by the CMake cache is installed"
done
as_player env HOME="$home" "$script" --uninstall > /dev/null
rm -rf "$fake"

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "install command: all checks passed"
