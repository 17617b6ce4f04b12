#!/usr/bin/env bash
# Builds the programs and the tests with gcc under AddressSanitizer (with
# LeakSanitizer) and UndefinedBehaviorSanitizer, in build-sanitize/, and runs
# the whole test suite there. Any report fails the run. Extra arguments go to
# ctest (for example -R test_world). Not part of .ci/run: a sanitized build
# is a full build of its own and its tests run several times slower.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
folder=${ZQ7_SANITIZE_DIR:-build-sanitize}
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ "${launcher[@]}" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags"
cmake --build "$folder" -j"${ZQ7_JOBS:-$(nproc)}"
# Leaks of the libraries below Qt (fontconfig, GLib) are named, with their
# reasons, in scripts/sanitize.supp; nothing of this repository may be.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitize.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$folder"
# No retries: a report that comes once is a fault to find.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"${ZQ7_JOBS:-2}" --timeout 1800 "$@"
