#!/usr/bin/env bash
# Builds the Debian package (Release, the program alone, in build-deb/) and checks it as far as
# one machine can without a second Debian system:
# - dpkg-deb shows its control data and files: the program, the desktop entry, the metainfo and
#   the hicolor icons under /usr;
# - its Depends names the shared libraries the program links (through dpkg-shlibdeps) and what it
#   loads at run time: the GStreamer plugins (base, good), Qt's Wayland platform plugin, a font;
# - apt resolves those dependencies from the Debian archive as for a system with no package
#   installed at all (a simulated `apt install ./zelvane_*.deb` against an empty package
#   database), so every dependency exists in this release;
# - installed with dpkg into a throwaway root, its files land where the package says, every
#   library the program needs is found, and the program runs (without a display it says so and
#   exits with status 2).
# The package is left in build-deb/, for `apt install ./build-deb/zelvane_*.deb`.
#
# Needs the build packages of scripts/packages.txt (dpkg-dev for dpkg-shlibdeps).
#
# Usage: scripts/check-deb.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-deb"
work=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVANE_BUILD_TESTS=OFF -DZELVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target zelvane
rm -f "$build"/zelvane_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$build"/zelvane_*.deb)
echo "== $deb"
dpkg-deb -I "$deb"
echo "== files"
dpkg-deb -c "$deb"

depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6gui6 libgstreamer1.0-0 libgstreamer-plugins-base1.0-0 libyuv0 libc6 \
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good qt6-wayland fonts-dejavu-core; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends does not name $package: $depends"
done
files=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
for file in ./usr/bin/zelvane ./usr/share/applications/io.github.zelvane.Zelvane.desktop \
    ./usr/share/metainfo/io.github.zelvane.Zelvane.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/io.github.zelvane.Zelvane.svg \
    ./usr/share/icons/hicolor/48x48/apps/io.github.zelvane.Zelvane.png; do
    grep -qxF "$file" <<<"$files" || fail "the package has no $file"
done
echo "== dependencies and files: ok"

# A fresh system: apt with an empty package database resolves the whole closure from the archive.
: >"$work/status"
apt-get install --simulate -o Dir::State::status="$work/status" "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt cannot resolve the package's dependencies on an empty system"; }
grep -q '^Inst zelvane ' "$work/apt.log" || { cat "$work/apt.log" >&2; fail "apt would not install zelvane"; }
echo "== apt on an empty system would install $(grep -c '^Inst ' "$work/apt.log") packages, zelvane among them"

# Into a throwaway root with its own package database; the dependencies are this machine's.
target="$work/root"
mkdir -p "$target/var/lib/dpkg/info" "$target/var/lib/dpkg/updates"
: >"$target/var/lib/dpkg/status"
dpkg --root="$target" --force-depends --force-script-chrootless -i "$deb" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log" >&2; fail "dpkg could not install the package into $target"; }
dpkg --root="$target" -L zelvane | grep -qxF /usr/bin/zelvane || fail "dpkg does not list /usr/bin/zelvane as installed"
missing=$(ldd "$target/usr/bin/zelvane" | grep 'not found' || true)
[ -z "$missing" ] || fail "libraries not found for the installed program: $missing"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$target/usr/bin/zelvane" >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "the installed program without a display exited with $status, not 2"
echo "== installed into a throwaway root with dpkg: files in place, libraries found, the program runs"
echo "PASS: $deb"
