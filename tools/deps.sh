#!/bin/sh
# Installs what building, testing and running Tarvena need on Debian (12 or later),
# through the wrapper that waits while another apt or dpkg holds the lock.
set -eu
cd "$(dirname "$0")/.."
. tools/apt.sh
apt_install \
    cmake make g++ pkg-config \
    qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl-dev qt6-charts-dev libqt6opengl6-dev \
    libqt6network6 libqt6xml6 libqt6sql6-sqlite qt6-qpa-plugins qt6-translations-l10n \
    fonts-liberation ca-certificates dbus-daemon
