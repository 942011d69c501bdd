#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need.
# Idempotent: quiet when everything is present; refreshes the package lists only when something is missing.
# --bench adds what the benchmark peers need.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang lld
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libgif-dev libfreetype-dev
  libopenal-dev libalut-dev libvorbisidec-dev libjson-c-dev libzip-dev libbox2d-dev
  libsdl2-dev libcurl4-openssl-dev libmpg123-dev nettle-dev libffi-dev libutf8proc-dev
  libgl-dev libegl-dev libgles-dev libgl1-mesa-dri libegl-mesa0 mesa-utils-bin xvfb xauth openbox xdotool
  libgtest-dev libgmock-dev libbenchmark-dev
  glslang-dev glslang-tools spirv-cross libspirv-cross-c-shared-dev
  fonts-dejavu-core fonts-wqy-microhei x11-apps libffi-dev libvorbis-dev libogg-dev
  sound-theme-freedesktop alsa-utils lame
  xdg-utils  # the desktop's opener, through which the game opens its links
)

# The benchmark peers (bench/peers/) only: not needed to build or test.
[ "${1:-}" = "--bench" ] && packages+=(love)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "bootstrap: missing packages: ${missing[*]} (run as root to install them)" >&2
  exit 1
fi
echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
