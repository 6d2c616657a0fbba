#!/bin/sh
# Installs what is needed, builds the dev preset and runs the whole test suite.
set -eu
cd "$(dirname "$0")/.."
./tools/deps.sh
cmake --preset dev ${TARVENA_CMAKE_ARGS:-}
cmake --build --preset dev -j"$(nproc)"
ctest --preset dev
