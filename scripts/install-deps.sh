#!/usr/bin/env bash
# Installs every Debian package that the build, the program and the tests need. Safe to run again.
# With the argument "package", also what making and trying the Debian package needs
# (scripts/package.sh, scripts/try-package.sh); the build and the tests never need those.
set -euo pipefail

packages=(
    build-essential cmake ninja-build clang-format ccache pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libgl-dev qt6-translations-l10n
    libqt6svg6 qt6-svg-dev qt6-charts-dev libqt6opengl6-dev
    libsqlite3-dev sqlite3 libxml2-dev libzip-dev libxlsxwriter-dev libpugixml-dev
    libmdb3 mdbtools-dev mdbtools libshp-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    postgresql postgresql-client libpq-dev
    libcpp-httplib-dev libssl-dev openssl libsodium-dev curl
    arj p7zip-full zip unzip
    libreoffice-calc-nogui
    xvfb xauth
)
if [ "${1:-}" = package ]; then
    packages+=(lintian desktop-file-utils xdotool jq)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
