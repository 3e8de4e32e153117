#!/bin/sh
# Compiler and linker launcher of the fuzz target: the project builds with GCC, the
# fuzzer needs clang's instrumentation. The first argument says which step this is,
# the second is the compiler CMake chose; the rest is its command line.
step="$1"
shift 2
if [ "$step" = compile ]; then
    exec clang++ -fsanitize=fuzzer-no-link,address,undefined "$@"
fi
exec clang++ -fsanitize=fuzzer,address,undefined "$@"
