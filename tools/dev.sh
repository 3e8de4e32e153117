#!/usr/bin/env bash
# Set-up, build and run on a fresh Debian 12 machine (run as root).
#   tools/dev.sh app            install what is missing, build and start the standalone instrument
#   tools/dev.sh test           install what is missing, build and run every test
#   tools/dev.sh sanitize       the same tests in a second build (build-sanitize/) with
#                               AddressSanitizer and UndefinedBehaviorSanitizer
#   tools/dev.sh tsan           the same tests in a third build (build-tsan/) with ThreadSanitizer;
#                               a data race or lock-order inversion in our code fails the test
#                               (what is the framework's or a system library's is suppressed:
#                               tools/tsan/suppressions.txt)
#   tools/dev.sh fuzz [SECONDS] build the fuzz targets of the loaders (needs clang) and run
#                               each for SECONDS (default 20), corpus kept in build/fuzz-corpus/,
#                               with its dictionary (tools/fuzz/NAME.dict) where it has one
set -euo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)
mode=${1:-test}
build_dir=${ZOR_BUILD_DIR:-$root/build}

packages=(juce-modules-source libxcursor-dev libgtest-dev libgmock-dev libbenchmark-dev
          libtinyxml2-dev libxxhash-dev rapidjson-dev libcurl4-gnutls-dev libsecret-1-dev pkg-config cmake ninja-build g++
          ccache xvfb xauth dbus gnome-keyring imagemagick fonts-noto-cjk python3 clang libclang-rt-dev)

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
# The build folder's own path is not hashed either, so a fresh clone elsewhere hits the cache.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
jobs=$(nproc)

if [ "$mode" = sanitize ]; then
    build_dir=${ZOR_SANITIZE_BUILD_DIR:-$root/build-sanitize}
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOR_SANITIZE=ON
elif [ "$mode" = tsan ]; then
    build_dir=${ZOR_TSAN_BUILD_DIR:-$root/build-tsan}
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOR_SANITIZE_THREAD=ON
else
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi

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
    sanitize)
        cmake --build "$build_dir" --parallel "$jobs"
        cd "$build_dir"
        # A report ends the test program with an error; leaks are reported at exit. The
        # runtime's own record of threads' dynamic TLS goes stale when a test unloads a plug-in
        # module that has thread-locals, and its leak check at exit then crashes now and then
        # on the stale entry (about one run in twenty of a wrapper test): that record is off.
        export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:halt_on_error=1:intercept_tls_get_addr=0}
        export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
        ctest --output-on-failure --parallel "$jobs" --label-exclude slow
        ;;
    tsan)
        cmake --build "$build_dir" --parallel "$jobs"
        cd "$build_dir"
        # A report ends the test program with an error at once. Reports in the framework's and
        # the system libraries' own code are suppressed, each for its reason; options given in
        # TSAN_OPTIONS come last and so win. The label no-tsan marks the tests that cannot run
        # under the sanitizer (each says why where it is added).
        export TSAN_OPTIONS="suppressions=$root/tools/tsan/suppressions.txt:halt_on_error=1:exitcode=66:second_deadlock_stack=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
        ctest --output-on-failure --parallel "$jobs" --label-exclude 'slow|no-tsan'
        ;;
    fuzz)
        seconds=${2:-20}
        if ! command -v clang++ >/dev/null; then
            echo "fuzz: clang++ is not installed; nothing to run"
            exit 0
        fi
        # name:seeds:max_len:timeout. max_len is one byte past the size bound of the target's
        # reader, so inputs at the bound and just beyond it are tried: 16 MB + 9 of a state
        # chunk (ProcessorStateChunk::maxBytes) and of a wrapper chunk (its 8-byte head, the
        # safe reader's 16 MB and the zero byte), 16 MB of a bank (ProgramBank::maxFileBytes),
        # a program or a downloaded program (SafeXml::defaultMaxBytes), 4 MB of a settings file
        # (SettingsFileCheck::maxBytes), 1 MB of a module information file
        # (ModuleInfoScan::maxFileBytes) and a one-table wave cache (WaveCache::fileBytes (1)). A
        # reply reaches every count bound of the JSON reader (SafeJson::maxValues and the rest)
        # well within 1.3 MB, where the reader's slowest accepted shapes take a few seconds in
        # this build; a reply that runs past 10 s there is a finding. An input that runs longer
        # than timeout seconds is a finding: the instrumented build runs about eight times slower
        # than the release build, so that is a few release-build seconds at the target's largest
        # inputs (a 16 MB text of four million elements takes 5 s there and about 40 s here).
        targets="state_chunk_fuzzer:tools/statefuzz/seeds:16777226:60
                 bank_file_fuzzer:tools/fuzz/seeds/bank:16777217:60
                 program_xml_fuzzer:tools/fuzz/seeds/program:16777217:60
                 wave_cache_fuzzer:tools/fuzz/seeds/wavecache:78881:5
                 json_reply_fuzzer:tools/fuzz/seeds/json:1300000:10
                 downloaded_program_fuzzer:tools/fuzz/seeds/downloaded:16777217:60
                 wrapper_chunk_fuzzer:tools/fuzz/seeds/wrapper:16777226:60
                 settings_file_fuzzer:tools/fuzz/seeds/settings:4194305:30
                 module_info_fuzzer:tools/fuzz/seeds/moduleinfo:1048577:10"
        names=""
        for t in $targets; do names="$names ${t%%:*}"; done
        # shellcheck disable=SC2086
        cmake --build "$build_dir" --parallel "$jobs" --target $names
        findings="$build_dir/fuzz-findings"
        mkdir -p "$findings"
        for t in $targets; do
            IFS=: read -r name seeds max_len timeout <<< "$t"
            corpus="$build_dir/fuzz-corpus/$name"
            mkdir -p "$corpus"
            program=$(find "$build_dir/tools" -type f -name "$name" | head -n 1)
            # A target whose seeds are in tools/fuzz/seeds/NAME has its dictionary, where it
            # has one, in tools/fuzz/NAME.dict.
            seeds="$root/$seeds"
            dict="$(dirname "$(dirname "$seeds")")/$(basename "$seeds").dict"
            options=()
            if [ -f "$dict" ]; then options+=(-dict="$dict"); fi
            echo "== $name for ${seconds}s (inputs up to $max_len bytes, ${timeout}s each)"
            status=0
            "$program" -max_total_time="$seconds" -max_len="$max_len" -timeout="$timeout" -rss_limit_mb=2048 \
                -print_final_stats=1 "${options[@]}" -artifact_prefix="$findings/$name-" "$corpus" "$seeds" \
                > "$findings/$name.log" 2>&1 || status=$?
            grep -E "^(Done|stat::number_of_executed_units)" "$findings/$name.log" || true
            if [ "$status" -ne 0 ]; then
                tail -n 40 "$findings/$name.log" >&2
                echo "fuzz: $name failed; the input is in $findings" >&2
                exit 1
            fi
        done
        ;;
    *)
        echo "usage: $0 app|test|sanitize|tsan|fuzz [SECONDS]" >&2
        exit 2
        ;;
esac
