#!/usr/bin/env bash
# Installs what the game needs to build and run (Debian packages).
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  cmake ninja-build g++ pkg-config git \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libcairo2-dev fonts-dejavu-core \
  libyaml-cpp-dev libsqlite3-dev libcurl4-openssl-dev libflatbuffers-dev \
  clang libclang-rt-14-dev >/dev/null
