#!/bin/sh
# Renders the hicolor PNG sizes of the desktop icon from its SVG. Run by hand
# after changing the SVG and commit the results: the build needs no renderer.
set -eu
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || {
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get install -y -qq --no-install-recommends librsvg2-bin >/dev/null
}
svg=packaging/icons/org.tarvena.Tarvena.svg
for side in 16 22 24 32 48 64 128 256; do
    out="packaging/icons/hicolor/${side}x${side}/apps/org.tarvena.Tarvena.png"
    mkdir -p "$(dirname "$out")"
    rsvg-convert --width "$side" --height "$side" "$svg" --output "$out"
done
