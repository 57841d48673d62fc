#!/usr/bin/env bash
# Installs the Debian 12 packages the panel needs to build, run and be tested.
# The wallpaper packages ship the photographs the detection bench judges
# (tools/evalset/catalogue.cpp).
set -euo pipefail
PKGS=(cmake g++ make pkg-config
      qtbase5-dev libqt5sql5-sqlite libqt5serialport5-dev libqt5charts5-dev
      libopencv-dev libavutil-dev libavcodec-dev libswscale-dev
      fonts-wqy-microhei libbenchmark-dev
      libiberty-dev
      libxcb1-dev
      xvfb xauth x11-apps imagemagick iproute2 util-linux faketime
      plasma-workspace-wallpapers mate-backgrounds gnome-backgrounds)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
