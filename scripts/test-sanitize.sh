#!/usr/bin/env bash
# Builds a second tree, build-asan/, with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test there: a memory error or undefined behaviour fails the run. Optimised at -O1, as the
# sanitizers recommend, which keeps both the build and the run short. Leak detection stays off: Qt
# keeps some allocations until the process ends.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
export ASAN_OPTIONS="detect_leaks=0" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
cmake -S . -B build-asan -G Ninja -DORVELA_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" >/dev/null
cmake --build build-asan --parallel "${JOBS:-$(nproc)}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-asan --output-on-failure --parallel "${JOBS:-$(nproc)}" "$@"
