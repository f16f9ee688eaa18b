#!/usr/bin/env bash
# Installs what building, running and testing need, from Debian's packages.
# Fast when everything is there: it only asks dpkg which packages are missing.
set -euo pipefail

build_packages=(cmake make g++ pkg-config libgtest-dev libgmock-dev libjpeg62-turbo-dev
    qt6-base-dev fonts-ipafont-gothic)
test_packages=(qpdf poppler-utils poppler-data mupdf-tools ghostscript fonts-ipafont-mincho
    fonts-urw-base35 python3 clang libclang-rt-14-dev)

wanted=("${build_packages[@]}")
if [ "${1:-}" = test ]; then
    wanted+=("${test_packages[@]}")
fi

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
