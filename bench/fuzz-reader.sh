#!/usr/bin/env bash
# Fuzzes the exchange reader for a few minutes (not part of the tests or CI):
#   bench/fuzz-reader.sh [SECONDS]      (default 180)
# Builds build-fuzz/ with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, seeds the
# corpus with the exchange fixtures, and runs. A crash, a hang (over 10 s for one input) or a
# sanitizer report stops it with the input saved in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-180}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORVELA_FUZZ=ON >/dev/null
cmake --build build-fuzz --parallel 2 --target fuzz-reader
mkdir -p build-fuzz/corpus build-fuzz/artifacts
cp tests/fixtures/exchange/*.xml build-fuzz/corpus/
build-fuzz/bench/fuzz-reader build-fuzz/corpus -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -artifact_prefix=build-fuzz/artifacts/ -print_final_stats=1
