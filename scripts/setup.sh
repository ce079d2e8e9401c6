#!/usr/bin/env bash
# Installs what the game, its tests and its benchmarks need: Debian packages,
# then the two picture sets (npm packages at the versions scripts/art pins).
# Run as root (a minimal Debian needs no sudo) or as a user who may use sudo.
# With everything already installed it does nothing, so it also passes on a
# set-up machine without a network.
#   ESCAPE_ART_SETS=DIR   where the picture sets go (default: the cache folder
#                         below; the build's ESCAPE_ART_SETS must say the same)
set -euo pipefail
cd "$(dirname "$0")/.."
# ca-certificates: the network check asks an https address.
# libssl-dev: the keyed digest that proves a compiled file was built.
# xdg-utils: opening the store and video pages. xvfb: the peak-memory benchmark.
# fonts-quicksand: the display face of titles and captions (DejaVu stands in).
# imagemagick: the contact sheets of scripts/gallery.sh. xdotool: playing the real window on a virtual display.
PACKAGES="cmake ninja-build g++ pkg-config git ca-certificates \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libcairo2-dev fonts-dejavu-core fonts-quicksand \
  libyaml-cpp-dev libsqlite3-dev libcurl4-openssl-dev libssl-dev libflatbuffers-dev libmimalloc-dev \
  clang libclang-rt-14-dev xdg-utils xvfb imagemagick xdotool \
  nlohmann-json3-dev libtinyxml2-dev"
# npm installs the picture sets; a machine whose node and npm came from
# elsewhere keeps them (Debian's npm would replace that node).
command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES npm"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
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
fi

# The picture sets, outside the sources; the build takes from them only the
# pictures the data names. Nothing is done while every pinned package is there
# at its pinned version and the lock file is the one they were installed from.
ART_SETS=${ESCAPE_ART_SETS:-${XDG_CACHE_HOME:-$HOME/.cache}/escape/art-sets}
art_sets_installed() {
  cmp -s scripts/art/package-lock.json "$ART_SETS/package-lock.json" || return 1
  node -e '
    const fs = require("fs"), path = require("path");
    const [pins, dir] = process.argv.slice(1);
    const wanted = JSON.parse(fs.readFileSync(pins, "utf8")).dependencies;
    for (const [name, version] of Object.entries(wanted)) {
      const file = path.join(dir, "node_modules", name, "package.json");
      if (!fs.existsSync(file) || JSON.parse(fs.readFileSync(file, "utf8")).version !== version) process.exit(1);
    }' scripts/art/package.json "$ART_SETS" 2>/dev/null
}
if ! art_sets_installed; then
  mkdir -p "$ART_SETS"
  cp scripts/art/package.json scripts/art/package-lock.json "$ART_SETS/"
  (cd "$ART_SETS" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
  art_sets_installed || { echo "setup: the picture sets in $ART_SETS are not at the pinned versions" >&2; exit 1; }
fi
