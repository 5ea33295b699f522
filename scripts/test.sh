#!/usr/bin/env bash
# Sets up, builds and runs every test. Windows run on the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "${JOBS:-$(nproc)}" "$@"
