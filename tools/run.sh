#!/bin/sh
# Installs what is needed, builds the program and starts it.
set -eu
cd "$(dirname "$0")/.."
./tools/deps.sh
cmake --preset release
cmake --build --preset release -j"$(nproc)" --target tarvena
exec ./build/release/tarvena
