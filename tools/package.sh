#!/bin/sh
# Builds the Debian package build/package/tarvena_<version>_<arch>.deb from a
# fresh build folder, with the real outside hosts (the `package` preset).
set -eu
cd "$(dirname "$0")/.."
. tools/apt.sh
./tools/deps.sh
# dpkg-shlibdeps computes the library dependencies; CPack finds the binaries with file.
apt_install dpkg-dev file

rm -rf build/package
# Debian's hardening flags, all of them, as its own package builds use them.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake --preset package ${TARVENA_CMAKE_ARGS:-}
cmake --build --preset package -j"${TARVENA_JOBS:-$(nproc)}"
cpack --preset package
ls build/package/tarvena_*.deb
