#!/bin/sh
# Maps the includes of the interface and checks that every one points down:
#   ui/app (application, editor, plug-in entry)
#     -> ui/views (the main views, which hold the panels below)
#     -> ui/browsers, ui/settings, ui/pages (the program lists, the settings panels, the
#        section pages; none of them includes another of the three)
#     -> ui/shell (the bases, services and control makers they all stand on)
#     -> ui/*.h (look-and-feel, shared small widgets)
# and that no library below the interface (engine, processor, online, platform, widgets,
# wrapper) includes anything from ui/. Below the interface the folders stand in this order,
# each including only folders under it (folders on one line include none of each other):
#   ui, wrapper
#     -> processor
#     -> online
#     -> engine, widgets
#     -> platform, readers
# Prints every include that points up and exits with
# 1 when there is one; `--map` also prints the count of includes between layers.
# Usage: check-ui-layers.sh [--map] [source root]
set -eu
map=0
if [ "${1:-}" = "--map" ]; then
    map=1
    shift
fi
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"

find engine processor online platform readers widgets wrapper ui -name '*.h' -o -name '*.cpp' 2>/dev/null |
    sort |
    xargs grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
    sed -E 's|^([^:]*):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*|\1 \2|' |
    awk -v map="$map" '
        # The layer of a path below the root: 0 outside ui/, then 1 (ui/ itself) to 5 (app).
        function layer(path) {
            if (path !~ /^ui\//) return 0
            if (path ~ /^ui\/app\//) return 5
            if (path ~ /^ui\/views\//) return 4
            if (path ~ /^ui\/(browsers|settings|pages)\//) return 3
            if (path ~ /^ui\/shell\//) return 2
            return 1
        }
        # The rank of a top-level folder; folders of one rank include none of each other.
        function rank(path,   part) {
            split(path, part, "/")
            if (part[1] == "platform" || part[1] == "readers") return 1
            if (part[1] == "engine" || part[1] == "widgets") return 2
            if (part[1] == "online") return 3
            if (part[1] == "processor") return 4
            if (part[1] == "ui" || part[1] == "wrapper") return 5
            return 0
        }
        function top(path,   part) { split(path, part, "/"); return part[1] }
        function name(path,   n) {
            n = layer(path)
            if (n == 0) { split(path, part, "/"); return part[1] }
            if (n == 1) return "ui"
            split(path, part, "/")
            return "ui/" part[2]
        }
        {
            file = $1; target = $2
            # Only project includes ("folder/File.h" from the root) take part.
            if (target !~ /\//) next
            if (top(file) != top(target) && rank(target) > 0 &&
                (rank(target) > rank(file) || rank(target) == rank(file))) {
                print "points up: " file " includes " target; bad++
                next
            }
            from = layer(file); to = layer(target)
            if (to == 0) next
            count[name(file) " -> " name(target)]++
            # Folders of one layer include none of each other, so no two can lean on each other.
            if (to > from || (to == from && name(file) != name(target))) {
                print "points up: " file " includes " target; bad++
            }
        }
        END {
            if (map) for (edge in count) printf "%6d  %s\n", count[edge], edge | "sort -k2"
            close("sort -k2")
            exit bad > 0
        }'
