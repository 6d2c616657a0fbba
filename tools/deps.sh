#!/bin/sh
# Installs what building, testing and running Tarvena need on Debian (12 or later).
set -eu
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
    cmake make g++ pkg-config \
    qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl-dev qt6-charts-dev libqt6opengl6-dev \
    libqt6network6 libqt6xml6 libqt6sql6-sqlite qt6-qpa-plugins qt6-translations-l10n \
    fonts-liberation ca-certificates dbus-daemon >/dev/null
