#!/bin/sh
# Usage: layers-test.sh <check-ui-layers.sh> <source root>
set -eu
check=$1
root=$2
failures=0
fail() {
    echo "FAILED: $1" >&2
    failures=$((failures + 1))
}

# The source tree itself.
if ! "$check" "$root"; then
    fail "the source tree has includes that point up (listed above)"
fi

# Small trees: each holds one include and whether it must be refused.
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
case_of() { # file include expected(ok|up)
    rm -rf "$tree"/*
    mkdir -p "$tree/$(dirname "$1")"
    printf '#include "%s"\n' "$2" > "$tree/$1"
    if out=$("$check" "$tree" 2>&1); then result=ok; else result=up; fi
    if [ "$result" != "$3" ]; then
        fail "$1 including $2: expected $3, got $result ($out)"
    elif [ "$3" = up ] && ! printf '%s\n' "$out" | grep -qx "points up: $1 includes $2"; then
        fail "$1 including $2: the report does not name the include ($out)"
    fi
}
case_of ui/shell/Base.cpp ui/views/View.h up
case_of ui/shell/Base.cpp ui/app/Editor.h up
case_of ui/shell/Base.cpp ui/settings/Panel.h up
case_of ui/views/View.cpp ui/app/Editor.h up
case_of ui/pages/Page.cpp ui/app/Editor.h up
case_of ui/browsers/List.cpp ui/views/View.h up
case_of ui/pages/Page.h ui/views/View.h up
case_of ui/settings/Panel.cpp ui/views/View.h up
case_of ui/browsers/List.cpp ui/pages/Page.h up
case_of ui/settings/Panel.cpp ui/browsers/List.h up
case_of ui/pages/Page.cpp ui/settings/Panel.h up
case_of ui/shell/Base.cpp ui/browsers/List.h up
case_of ui/Widget.cpp ui/shell/Base.h up
case_of processor/Processor.cpp ui/shell/Base.h up
case_of widgets/Led.cpp ui/Widget.h up
case_of online/Check.cpp processor/Settings.h up
case_of platform/Layer.cpp readers/Reader.h up
case_of readers/Reader.cpp platform/Layer.h up
case_of engine/Core.cpp widgets/Led.h up
case_of wrapper/Wrapper.cpp ui/Widget.h up
case_of processor/Processor.cpp wrapper/Wrapper.h up
case_of online/Check.cpp readers/SafeXml.h ok
case_of wrapper/Wrapper.cpp processor/parameters/Parameter.h ok
case_of processor/Processor.cpp online/Patch.h ok
case_of ui/app/Editor.cpp ui/views/View.h ok
case_of ui/views/View.cpp ui/browsers/List.h ok
case_of ui/views/View.cpp ui/pages/Page.h ok
case_of ui/views/View.cpp ui/settings/Panel.h ok
case_of ui/views/View.cpp ui/views/Controls.h ok
case_of ui/browsers/List.cpp ui/browsers/Rows.h ok
case_of ui/browsers/List.cpp ui/shell/Controls.h ok
case_of ui/settings/Panel.cpp ui/shell/Base.h ok
case_of ui/shell/Base.cpp ui/Widget.h ok
case_of ui/shell/Base.h processor/Processor.h ok

[ $failures -eq 0 ] || exit 1
echo "every include points down"
