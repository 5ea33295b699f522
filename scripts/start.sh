#!/usr/bin/env bash
# Sets up, builds and starts the program. The program folder is ORVELA_HOME, by default
# ./orvela-home; an empty or missing folder gets a fresh database at the first start.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
export ORVELA_HOME="${ORVELA_HOME:-$PWD/orvela-home}"
mkdir -p "$ORVELA_HOME"
exec ./build/orvela "$@"
