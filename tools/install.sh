#!/usr/bin/env bash
# Installs ZOR3 for the user who runs it, inside their home only:
#   ~/.vst3/ZOR3.vst3                           the instrument (VST3)
#   ~/.vst3/ZOR3 (Wrapped).vst3                 the wrapper, which loads the instrument at run time
#   ~/.local/bin/ZOR3                           the standalone program
#   ~/.local/share/applications/zor3.desktop    its entry in the desktop's application menu
#
#   tools/install.sh              build what is missing or out of date, then install
#   tools/install.sh --no-build   install what is built already
#   tools/install.sh --uninstall  remove exactly the files above
#
# Run it as the player, never as root: it installs into the home of the user who runs it.
# The build folder is build/ (ZOR_BUILD_DIR overrides it); what is installed is the build
# configuration that folder was made for (CMAKE_BUILD_TYPE in its CMakeCache.txt). Building
# needs the packages that `tools/dev.sh test` installs; run that once (as root) on a fresh
# machine first.
set -euo pipefail

if [ "$(id -u)" -eq 0 ]; then
    echo "install.sh: do not run this as root (it would install into root's home): run it as the player, the user who plays ZOR3, without sudo" >&2
    exit 1
fi

cd "$(dirname "$0")/.."
root=$(pwd)
build_dir=${ZOR_BUILD_DIR:-$root/build}
mode=${1:-install}

home=${HOME:?HOME is not set}
vst3_dir=$home/.vst3
bin_dir=$home/.local/bin
apps_dir=$home/.local/share/applications
instrument=$vst3_dir/ZOR3.vst3
wrapper="$vst3_dir/ZOR3 (Wrapped).vst3"
program=$bin_dir/ZOR3
entry=$apps_dir/zor3.desktop

uninstall() {
    rm -rf "$instrument" "$wrapper"
    rm -f "$program" "$entry"
    echo "Removed ZOR3 from $home"
}

# The configuration the build folder was made for, from its CMake cache; empty when the
# cache names none.
build_config() {
    local cache=$build_dir/CMakeCache.txt
    if [ ! -f "$cache" ]; then
        echo "install.sh: ZOR3 is not built in $build_dir (no CMakeCache.txt)" >&2
        exit 1
    fi
    sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$cache" | head -n 1
}

# The one built artefact of a target in the build's configuration: the path below the build
# folder that ends in `suffix`. Artefacts of another configuration lying beside it (an older
# build) are never taken.
artefact() {
    local suffix=$1 kind=$2 found
    found=$(find "$build_dir" -path "*_artefacts/${config:+$config/}$suffix" -type "$kind" -prune -print 2>/dev/null | head -n 1)
    if [ -z "$found" ]; then
        echo "install.sh: $suffix is not built in $build_dir${config:+ (configuration $config)}" >&2
        exit 1
    fi
    printf '%s\n' "$found"
}

# Copies a bundle or a file into place through a temporary name, so an interrupted
# install never leaves half a bundle under the final name.
put() {
    local from=$1 to=$2
    rm -rf "$to.installing"
    cp -R "$from" "$to.installing"
    rm -rf "$to"
    mv "$to.installing" "$to"
}

case "$mode" in
    --uninstall|uninstall)
        uninstall
        exit 0
        ;;
    --no-build|install) ;;
    *)
        echo "usage: $0 [--no-build | --uninstall]" >&2
        exit 2
        ;;
esac

if [ "$mode" = install ]; then
    for tool in cmake ninja; do
        if ! command -v "$tool" > /dev/null; then
            echo "install.sh: $tool is missing; run tools/dev.sh test once (as root) to set the machine up" >&2
            exit 1
        fi
    done
    if [ ! -f "$build_dir/build.ninja" ]; then
        cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    cmake --build "$build_dir" --target ZOR3_VST3 ZOR3_Standalone ZOR3Wrapped_VST3
fi

config=$(build_config)
built_instrument=$(artefact "VST3/ZOR3.vst3" d)
built_wrapper=$(artefact "VST3/ZOR3 (Wrapped).vst3" d)
built_program=$(artefact "Standalone/ZOR3" f)

mkdir -p "$vst3_dir" "$bin_dir" "$apps_dir"
put "$built_instrument" "$instrument"
put "$built_wrapper" "$wrapper"
put "$built_program" "$program"
chmod 755 "$program"

cat > "$entry.installing" <<EOF
[Desktop Entry]
Type=Application
Name=ZOR3
GenericName=Synthesizer
Comment=A software synthesizer for wind controllers
Exec="$program" %f
Terminal=false
Categories=AudioVideo;Audio;Midi;
EOF
mv "$entry.installing" "$entry"

echo "Installed ZOR3 for $(id -un):"
echo "  $instrument"
echo "  $wrapper"
echo "  $program"
echo "  $entry"
case ":$PATH:" in
    *":$bin_dir:"*) ;;
    *) echo "($bin_dir is not on your PATH: start ZOR3 from the application menu or by its full path)" ;;
esac
echo "Remove it with: $0 --uninstall"
