#!/usr/bin/env bash
# Installs the build into a fresh temporary prefix, as `cmake --install` does for a user or a
# package, and checks what a desktop needs to offer Zelvane in its menu and software centre:
# - one desktop entry in share/applications that desktop-file-validate accepts, whose Exec names
#   the installed program, and whose Icon names an icon installed in the hicolor theme as SVG
#   (scalable) and as PNG in at least one size folder, each PNG of its folder's size;
# - one AppStream metainfo file in share/metainfo that `appstreamcli validate --no-net` accepts,
#   whose id and launchable name that desktop entry, with a project licence and a release;
# - the installed program runs: without a display it says so and exits with status 2.
#
# Needs the Debian packages desktop-file-utils (desktop-file-validate) and appstream (appstreamcli).
#
# Usage: install.sh BUILD-DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 BUILD-DIR" >&2; exit 2; }
BuildDir=$1

Fail() {
    echo "FAIL: $*" >&2
    exit 1
}

Note() {
    echo "install: $*"
}

for Tool in desktop-file-validate appstreamcli; do
    command -v "$Tool" >/dev/null || Fail "$Tool is not installed (scripts/install-deps.sh test)"
done

Prefix=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-install.XXXXXX")
trap 'rm -rf "$Prefix"' EXIT
cmake --install "$BuildDir" --prefix "$Prefix" >"$Prefix.log" 2>&1 || { cat "$Prefix.log" >&2; rm -f "$Prefix.log"; Fail "cmake --install failed"; }
rm -f "$Prefix.log"
Note "installed into $Prefix"

# OnlyFile DIR PATTERN: the one file in DIR matching PATTERN; fails if there is none or several.
OnlyFile() {
    local Found
    Found=$(find "$1" -maxdepth 1 -type f -name "$2" 2>/dev/null | sort)
    [ -n "$Found" ] || Fail "nothing matching $2 installed in ${1#$Prefix/}"
    [ "$(wc -l <<<"$Found")" -eq 1 ] || Fail "more than one $2 installed in ${1#$Prefix/}: $Found"
    echo "$Found"
}

# EntryValue FILE KEY: the value of KEY in the [Desktop Entry] group of FILE.
EntryValue() {
    awk -v Key="$2" '
        /^\[/ { InEntry = ($0 == "[Desktop Entry]") }
        InEntry && index($0, Key "=") == 1 { print substr($0, length(Key) + 2); exit }' "$1"
}

# PngSize FILE: "WIDTH HEIGHT" from the PNG header; fails if FILE is not a PNG.
PngSize() {
    [ "$(od -An -tx1 -N8 "$1" | tr -d ' \n')" = 89504e470d0a1a0a ] || Fail "${1#$Prefix/} is not a PNG"
    local Bytes
    read -r -a Bytes <<<"$(od -An -tu1 -j16 -N8 "$1")"
    echo "$(( (Bytes[0] << 24) | (Bytes[1] << 16) | (Bytes[2] << 8) | Bytes[3] )) $(( (Bytes[4] << 24) | (Bytes[5] << 16) | (Bytes[6] << 8) | Bytes[7] ))"
}

# The desktop entry.
Entry=$(OnlyFile "$Prefix/share/applications" '*.desktop')
DesktopId=$(basename "$Entry")
Validation=$(desktop-file-validate "$Entry" 2>&1) || Fail "desktop-file-validate rejects $DesktopId: $Validation"
# It exits 0 on warnings; a warning is a fault of ours too.
! grep -qi 'error\|warning' <<<"$Validation" || Fail "desktop-file-validate on $DesktopId: $Validation"
for Key in Name Comment Exec Icon Categories; do
    [ -n "$(EntryValue "$Entry" "$Key")" ] || Fail "$DesktopId has no $Key"
done
[ "$(EntryValue "$Entry" Type)" = Application ] || Fail "$DesktopId is not of Type=Application"
Note "desktop entry $DesktopId is valid"

# Exec names the installed program (by name, found on the PATH of an installed system).
Program=$(EntryValue "$Entry" Exec | awk '{ print $1 }')
[ -x "$Prefix/bin/$Program" ] || Fail "Exec=$Program, but bin/$Program is not installed"

# Icon names an icon of the hicolor theme: scalable SVG and at least one PNG size.
Icon=$(EntryValue "$Entry" Icon)
case "$Icon" in
    */* | *.png | *.svg) Fail "Icon=$Icon is not a theme icon name" ;;
esac
Hicolor="$Prefix/share/icons/hicolor"
Svg="$Hicolor/scalable/apps/$Icon.svg"
[ -f "$Svg" ] || Fail "the icon $Icon is not installed as hicolor/scalable/apps/$Icon.svg"
grep -q '<svg' "$Svg" || Fail "hicolor/scalable/apps/$Icon.svg is not an SVG"
PngCount=0
for Png in "$Hicolor"/*x*/apps/"$Icon".png; do
    [ -f "$Png" ] || continue
    Folder=$(basename "$(dirname "$(dirname "$Png")")")
    Size=$(PngSize "$Png")
    [ "$Size" = "${Folder%x*} ${Folder#*x}" ] || Fail "hicolor/$Folder/apps/$Icon.png is $Size, not $Folder"
    PngCount=$(( PngCount + 1 ))
done
[ "$PngCount" -gt 0 ] || Fail "the icon $Icon is installed in no hicolor PNG size (hicolor/NxN/apps/$Icon.png)"
Note "icon $Icon: scalable SVG and $PngCount PNG sizes"

# The AppStream metainfo.
Metainfo=$(OnlyFile "$Prefix/share/metainfo" '*.metainfo.xml')
Validation=$(appstreamcli validate --no-net "$Metainfo" 2>&1) || Fail "appstreamcli rejects $(basename "$Metainfo"): $Validation"
ComponentId=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$Metainfo" | head -n 1)
[ "$ComponentId.desktop" = "$DesktopId" ] || Fail "the metainfo's id is '$ComponentId', the desktop entry is $DesktopId"
[ "$(basename "$Metainfo")" = "$ComponentId.metainfo.xml" ] || Fail "the metainfo file is not called $ComponentId.metainfo.xml"
grep -q "<launchable type=\"desktop-id\">$DesktopId</launchable>" "$Metainfo" || Fail "the metainfo does not launch $DesktopId"
grep -q '<project_license>[^<]' "$Metainfo" || Fail "the metainfo names no project licence"
grep -q '<release [^>]*version="[^"]' "$Metainfo" || Fail "the metainfo has no release"
Note "metainfo $(basename "$Metainfo") is valid"

# The installed program itself runs (and, without a display, says so with status 2).
Status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$Prefix/bin/$Program" >/dev/null 2>&1 || Status=$?
[ "$Status" -eq 2 ] || Fail "the installed $Program without a display exited with $Status, not 2"
echo "PASS: install"
