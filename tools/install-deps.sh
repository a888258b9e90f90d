#!/usr/bin/env bash
# Installs every Debian package Tirn needs to build, run, test, benchmark and
# fuzz. Safe to run again: apt-get skips what is already installed.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang libclang-rt-14-dev
  llvm valgrind
  # engine
  libre2-dev libicu-dev libpsl-dev publicsuffix libflatbuffers-dev
  flatbuffers-compiler libsodium-dev nlohmann-json3-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  webext-ublock-origin-chromium nodejs
  # application and platform layer
  libgtk-4-dev libadwaita-1-dev libwebkitgtk-6.0-dev libsoup-3.0-dev
  libglib2.0-dev libcairo2-dev libpango1.0-dev libgdk-pixbuf-2.0-dev
  librsvg2-common  # the SVG loader of gdk-pixbuf: the bundled symbol icons
  desktop-file-utils
  gettext  # the catalogs of the interface texts (po/): xgettext, msgfmt
  fonts-noto-color-emoji  # the home screen's section titles carry emoji
  fonts-inter  # the screens' face: metrics near the phone's system font
  # profile checks in the services tests (plistlib, xmllint)
  python3 libxml2-utils
  # display tests: X server, private D-Bus bus, EGL, media playback
  xvfb xauth dbus dbus-x11 at-spi2-core libgl1-mesa-dri
  xdotool  # real key presses in the display tests (XTEST)
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  gstreamer1.0-gl
  gstreamer1.0-tools  # tools/make-media-fixtures.sh
)

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
