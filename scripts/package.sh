#!/usr/bin/env bash
# Builds the Debian package from the release build: scripts/package.sh
# Prints the path of the .deb on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test >&2   # dpkg-shlibdeps (dpkg-dev) computes the dependencies
# Debian's own hardening flags (fortified functions, stack protector, full
# RELRO with immediate binding), as a Debian build of the package would have.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# The package holds the programs only: its own build tree, without the test
# suite and the benchmarks, so the release preset's tree keeps them.
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOVERLAY_BUILD_TESTS=OFF -DOVERLAY_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >&2
cmake --build build/package -j "$(nproc)" >&2
rm -f build/package/overlaytools_*.deb
(cd build/package && cpack -G DEB >&2)
deb=$(ls build/package/overlaytools_*.deb)
echo "$PWD/$deb"
