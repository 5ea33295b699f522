#!/usr/bin/env bash
# Makes the Debian package orvela_<version>_amd64.deb in OUTDIR: a release build (-O2) without the
# tests in build-package/, `cpack -G DEB` (the dependencies from dpkg-shlibdeps), then lintian,
# which must report no error.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 OUTDIR" >&2; exit 2; }
mkdir -p "$1"
out="$(cd "$1" && pwd)"
cd "$(dirname "$0")/.."
./scripts/install-deps.sh package
# -O2, as Debian builds its packages (GCC 12 at -O3 warns falsely of bounds in std::string moves).
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVELA_TESTS=OFF \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
cmake --build build-package --parallel "${JOBS:-$(nproc)}"
rm -rf build-package/cpack
(cd build-package && cpack -G DEB -B "$PWD/cpack")
deb="$(find build-package/cpack -maxdepth 1 -name 'orvela_*.deb' -print -quit)"
mv "$deb" "$out/"
deb="$out/$(basename "$deb")"
lintian --fail-on error --allow-root "$deb"
echo "$deb"
