#!/usr/bin/env bash
# The Debian package, checked as a user would meet it.
#   packaging/check.sh        build the package in build-deb/, run lintian and
#                             validate its launcher and AppStream data
#   packaging/check.sh --ci   the same, then install the package, start the
#                             installed program on its own X server, look at
#                             its window, and remove the package again
# The --ci steps change the system (apt-get), so they need root or sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${DEB_BUILD_DIR:-build-deb}
case "${1:-}" in
"") ci=false ;;
--ci) ci=true ;;
*)
    echo "usage: packaging/check.sh [--ci]" >&2
    exit 2
    ;;
esac

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
umask 022
work=$(mktemp -d)
program_pid=
xvfb_pid=
installed_here=false

cleanup() {
    # Only what this script started or installed.
    if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    if $installed_here; then
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y -qq calcul-mental >/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "packaging/check.sh: $*" >&2
    exit 1
}

# Each step says how long the one before took, so that a slow one shows.
step_began=
step() {
    if [ -n "$step_began" ]; then echo "   ($((SECONDS - step_began)) s)"; fi
    step_began=$SECONDS
    echo "== $*"
}

step "build the package in $BUILD"
# Debian's hardening flags, all of them, as a package built for Debian has.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# Every file compiled on its own, as the other trees do not.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_TESTING=OFF -DUNITY_LIBRARIES=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$BUILD" --parallel 2
rm -f "$BUILD"/calcul-mental_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
debs=("$BUILD"/calcul-mental_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "cpack made no single calcul-mental_*.deb"
fi
deb=${debs[0]}
echo "$deb"
dpkg-deb --field "$deb" Package Version Section Depends Recommends

step "contents"
dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/calcul-mental usr/bin/calcul-mental-bilan \
    usr/share/applications/calcul-mental.desktop \
    usr/share/applications/calcul-mental-bilan.desktop \
    usr/share/icons/hicolor/{48x48,64x64,128x128,256x256}/apps/calcul-mental.png \
    usr/share/man/fr/man1/calcul-mental.1.gz usr/share/man/fr/man1/calcul-mental-bilan.1.gz \
    usr/share/doc/calcul-mental/copyright usr/share/doc/calcul-mental/changelog.gz; do
    [ -e "$work/root/$f" ] || fail "the package lacks /$f"
done
for size in 48 64 128 256; do
    icon=$work/root/usr/share/icons/hicolor/${size}x${size}/apps/calcul-mental.png
    file -b "$icon" | grep -q "PNG image data, $size x $size" || fail "$icon is not $size x $size"
done
metainfo=("$work"/root/usr/share/metainfo/*.metainfo.xml)
if [ ${#metainfo[@]} -ne 1 ] || [ ! -f "${metainfo[0]}" ]; then
    fail "the package holds no single metainfo file"
fi

step "manual pages: options and button names never cut at the end of a line"
# Each word is counted in the page laid out wide and narrow: a word cut by
# hyphenation or at a dash is missing from the narrow count.
words=(--csv --tableur --pdf --eleve --dossier --fenetre --help --version
    Jouer Vérifier Inscrire calcul-mental-bilan FICHIER /dev/stdout)
for page in "$work"/root/usr/share/man/fr/man1/*.1.gz; do
    for width in 200 30 40 50 60 70 80; do
        MANWIDTH=$width LANG=C.UTF-8 man -l "$page" >"$work/page-$width.txt" 2>/dev/null
    done
    for word in "${words[@]}"; do
        wide=$({ grep -o -- "$word" "$work/page-200.txt" || true; } | wc -l)
        for width in 30 40 50 60 70 80; do
            narrow=$({ grep -o -- "$word" "$work/page-$width.txt" || true; } | wc -l)
            [ "$narrow" -eq "$wide" ] ||
                fail "$(basename "$page"): \"$word\" is cut at $width columns ($narrow of $wide whole)"
        done
    done
done

step "desktop-file-validate, appstreamcli validate"
desktop-file-validate "$work/root/usr/share/applications/calcul-mental.desktop" \
    "$work/root/usr/share/applications/calcul-mental-bilan.desktop"
appstreamcli validate --no-net --pedantic "${metainfo[0]}"

step "lintian"
lintian --fail-on error --display-info "$deb"

if ! $ci; then
    echo "   ($((SECONDS - step_began)) s)"
    exit 0
fi

step "install"
if dpkg-query -W -f='${Status}' calcul-mental 2>/dev/null | grep -q "install ok installed"; then
    echo "calcul-mental was installed already; it is replaced, then removed"
fi
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "./$deb" >/dev/null
installed_here=true
[ -x /usr/bin/calcul-mental ] || fail "/usr/bin/calcul-mental is missing after installation"

step "start the installed program on its own X server"
# Xvfb picks a free display itself and tells it through a descriptor.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
read -r -t 30 display <"$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$display"
home=$work/home
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
HOME=$home XDG_RUNTIME_DIR=$work/runtime /usr/bin/calcul-mental >"$work/program.log" 2>&1 &
program_pid=$!
# The entry screen is the lavender panel (221, 221, 255) around the pupil
# chooser and the buttons; once painted it fills most of the window, and
# nothing else on the screen is lavender.
lavender=0
for _ in $(seq 60); do
    import -display "$DISPLAY" -window root "$work/screen.png"
    lavender=$(convert "$work/screen.png" \
        -fill black +opaque 'rgb(221,221,255)' -fill white -opaque 'rgb(221,221,255)' \
        -format '%[fx:round(mean*w*h)]' info:)
    [ "$lavender" -ge 50000 ] && break
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.5
done
echo "lavender pixels: $lavender"
[ "$lavender" -ge 50000 ] ||
    fail "the entry screen did not show (only $lavender lavender pixels): $(cat "$work/program.log")"
[ -d "$home/Apps_Tivrel/Eleves/ZEKO1" ] || fail "the program made no data directory"
HOME=$home /usr/bin/calcul-mental-bilan >"$work/bilan.txt" || fail "calcul-mental-bilan failed"
head -n 1 "$work/bilan.txt"
HOME=$home /usr/bin/calcul-mental-bilan --pdf "$work/bilan.pdf" ||
    fail "calcul-mental-bilan --pdf failed"
[ "$(head -c 5 "$work/bilan.pdf")" = "%PDF-" ] || fail "calcul-mental-bilan wrote no PDF"

kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=

step "remove"
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y -qq calcul-mental >/dev/null
installed_here=false
for f in /usr/bin/calcul-mental /usr/bin/calcul-mental-bilan \
    /usr/share/applications/calcul-mental.desktop \
    /usr/share/applications/calcul-mental-bilan.desktop /usr/share/doc/calcul-mental; do
    [ ! -e "$f" ] || fail "$f is still there after removal"
done
status=$(dpkg-query -W -f='${db:Status-Abbrev}' calcul-mental 2>/dev/null || true)
case "$status" in
"" | un* | rc*) ;;
*) fail "calcul-mental is still registered after removal: $status" ;;
esac
echo "   ($((SECONDS - step_began)) s)"
echo "packaging/check.sh: all good"
