#!/bin/sh
# Builds the Debian package of Postlyne as a release is built: a build folder of its own,
# configured for /usr with Debian's hardening flags (dpkg-buildflags), then the package
# made by CPack and checked by lintian. Prints where the package is.
#
# make-deb.sh [BUILD-DIR]   (default: build-deb/ of the checkout; JOBS=N builds with N jobs)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/common.sh"
BUILD="${1:-$ROOT/build-deb}"

install_missing_packages
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
# CMake reads no CPPFLAGS: the preprocessor's flags go with the compilers'.
CFLAGS="$(dpkg-buildflags --get CFLAGS) $CPPFLAGS"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CFLAGS CXXFLAGS LDFLAGS
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$BUILD" -j"${JOBS:-$(nproc)}"
sh "$ROOT/tests/install/deb-package.sh" "$BUILD" "$BUILD/package"
ls "$BUILD"/package/postlyne_*.deb
