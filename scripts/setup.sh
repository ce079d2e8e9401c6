#!/usr/bin/env bash
# Installs what the game, its tests and its benchmarks need (Debian packages).
# Run as root (a minimal Debian needs no sudo) or as a user who may use sudo.
# With every package already installed it does nothing, so it also passes on
# a set-up machine without a network.
set -euo pipefail
# ca-certificates: the network check asks an https address.
# xdg-utils: opening the store and video pages. xvfb: the peak-memory benchmark.
# fonts-quicksand: the display face of titles and captions (DejaVu stands in).
# imagemagick: the contact sheets of scripts/gallery.sh. xdotool: playing the real window on a virtual display.
PACKAGES="cmake ninja-build g++ pkg-config git ca-certificates \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libcairo2-dev fonts-dejavu-core fonts-quicksand \
  libyaml-cpp-dev libsqlite3-dev libcurl4-openssl-dev libflatbuffers-dev libmimalloc-dev \
  clang libclang-rt-14-dev xdg-utils xvfb imagemagick xdotool"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -n "$missing" ] || exit 0
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
  else
    echo "setup: installing$missing needs root; run this as root or install sudo" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086  # one word per package
$SUDO apt-get install -y -qq --no-install-recommends $PACKAGES >/dev/null
