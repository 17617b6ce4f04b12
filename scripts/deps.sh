#!/usr/bin/env bash
# Installs the Debian 12 packages the kit needs to build, run and test.
# Runs apt-get only when something is missing; needs root (or sudo) then.
set -euo pipefail
PKGS=(build-essential cmake ninja-build pkg-config
      qt6-base-dev qt6-svg-dev qt6-5compat-dev qt6-image-formats-plugins libvterm-dev zlib1g-dev libisal-dev python3
      libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
      xvfb xauth imagemagick default-jdk-headless fonts-dejavu-core
      desktop-file-utils appstream git
      cmark-gfm man-db lintian xdotool)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
