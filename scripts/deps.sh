#!/usr/bin/env bash
# Installs what building, running and testing need, on Debian 12. Only missing
# packages are installed; root or sudo is needed for that.
set -euo pipefail
packages=(
  g++ cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-qpa-plugins libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  libasound2-dev libshp-dev
  fonts-liberation fonts-liberation2 fonts-comic-neue fonts-dejavu-core
  xvfb xauth xdotool x11-utils openbox imagemagick poppler-utils libx11-dev libxtst-dev
  locales  # the sources the tests make a German and a Turkish locale from (tests/support/LocaleScope.h)
  xdg-utils  # xdg-open: help, mail and documents open with the desktop's programs
  python3-dbf  # another program's reading of the tip table (tests/buttons/TipTableTest.cpp)
  libcups2-dev  # print jobs are handed to CUPS directly, to learn whether a queue took them
  cups cups-client cups-bsd cups-filters enscript ghostscript
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
