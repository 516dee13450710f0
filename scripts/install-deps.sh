#!/usr/bin/env bash
# Installs the Debian packages Keyquilt needs. Run as root.
#   bash scripts/install-deps.sh       to build, run and test it (scripts/test.sh)
#   bash scripts/install-deps.sh app   to build and run the application alone (scripts/run.sh)
set -euo pipefail
# To build and run the application: the compiler and build tools, the libraries, and the fonts
# its keytops are drawn with.
app_packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev libxcb1-dev libfontconfig-dev
  nlohmann-json3-dev libsqlite3-dev libzip-dev
  fonts-noto-cjk fonts-dejavu-core fonts-material-design-icons-iconfont
  fonts-noto-color-emoji
)
# To test it as well: the test and benchmark libraries, the sanitizer build's clang, the
# formatter, the X server and accessibility bus of the widget tests, the start-up observer's X
# libraries, and the compiler cache.
test_packages=(
  ccache lld clang-14 libclang-rt-14-dev clang-format-14
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-private-dev libx11-dev libxdamage-dev libxfixes-dev libxext-dev xvfb openbox
  dbus-daemon dbus-bin at-spi2-core
)
case "${1:-}" in
  app) packages=("${app_packages[@]}") ;;
  "") packages=("${app_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: bash scripts/install-deps.sh [app]" >&2
    exit 2
    ;;
esac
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
