#!/usr/bin/env bash
# Takes the pictures of the user guide (docs/help/images/) from the program itself: builds
# orvela-shots (without the guide, whose pictures it takes), which opens the windows the guide shows
# on the offscreen platform over generated records and saves each window as a PNG. Run it when the
# windows change, look at the pictures and commit them with the guide's text.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target orvela-shots --parallel "${JOBS:-$(nproc)}"
./build/tools/orvela-shots docs/help/images
