#!/usr/bin/env bash
# Installs the Debian packages Keyquilt needs to build, run and test. Run as root.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-private-dev qt6-svg-dev libgl-dev libxcb1-dev
  libx11-dev libfontconfig-dev libxdamage-dev libxfixes-dev libxext-dev xvfb openbox
  dbus-daemon dbus-bin at-spi2-core
  nlohmann-json3-dev libsqlite3-dev libzip-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev lld clang-format-14
  fonts-noto-cjk fonts-dejavu-core fonts-material-design-icons-iconfont
  fonts-noto-color-emoji
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
