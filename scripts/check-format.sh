#!/usr/bin/env bash
# Fails when a source of the program, its tests, tools or benchmarks is not as the project's
# .clang-format writes it; `clang-format -i <file>` puts one right.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | grep -z -E '^(src|tests|tools|bench)/' | xargs -0 clang-format --dry-run -Werror
