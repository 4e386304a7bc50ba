#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 Tivrel
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, checked as a user would meet it.
#   packaging/check.sh        build the package from debian/ in build-deb/ (the
#                             unit suites run inside), run lintian --pedantic,
#                             validate its launcher and AppStream data
#   packaging/check.sh --ci   the same, then run its autopkgtest with the null
#                             runner (installs the package, starts the program
#                             and the report), and remove the package again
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
installed_here=false

cleanup() {
    # Only what this script started or installed.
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

step "reuse lint: every file says its licence"
reuse lint >"$work/reuse.log" 2>&1 || { cat "$work/reuse.log" >&2; fail "reuse lint failed"; }
tail -n 1 "$work/reuse.log"

step "build the package from debian/ in $BUILD"
# The tree as git sees it (committed or not, ignored files left out), built
# apart so that the build leaves nothing in the sources. dpkg-buildpackage
# runs the unit suites (dh_auto_test) and makes the -dbgsym package.
rm -rf "$BUILD"
mkdir -p "$BUILD/src"
git ls-files --cached --others --exclude-standard -z |
    xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
    tar --null -T - -c | tar -x -C "$BUILD/src"
jobs=${DEB_JOBS:-$(nproc)}
(cd "$BUILD/src" && DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" \
    dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1) || {
    tail -n 80 "$work/build.log" >&2
    fail "dpkg-buildpackage failed (the whole log: $BUILD/build.log)"
}
cp "$work/build.log" "$BUILD/build.log"
grep -E '^(100% tests passed|[0-9]+% tests passed)' "$BUILD/build.log" || true
debs=("$BUILD"/calcul-mental_*_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "dpkg-buildpackage made no single calcul-mental_*.deb"
fi
deb=${debs[0]}
[ -f "$BUILD"/calcul-mental-dbgsym_*.deb ] || fail "no -dbgsym package was made"
changes=("$BUILD"/calcul-mental_*.changes)
echo "$deb"
dpkg-deb --field "$deb" Package Version Section Depends Recommends

step "contents"
dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/calcul-mental usr/bin/calcul-mental-bilan \
    usr/share/applications/calcul-mental.desktop \
    usr/share/applications/calcul-mental-bilan.desktop \
    usr/share/icons/hicolor/{48x48,64x64,128x128,256x256}/apps/calcul-mental.png \
    usr/share/man/man1/calcul-mental.1.gz usr/share/man/man1/calcul-mental-bilan.1.gz \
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
for page in "$work"/root/usr/share/man/man1/*.1.gz "$work"/root/usr/share/man/fr/man1/*.1.gz; do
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

step "lintian --pedantic"
# Errors and warnings fail; every override in debian/ says why it is there.
lintian --pedantic --fail-on error,warning --display-info "${changes[0]}"

if ! $ci; then
    echo "   ($((SECONDS - step_began)) s)"
    exit 0
fi

step "autopkgtest, null runner: install the package, run debian/tests"
if dpkg-query -W -f='${Status}' calcul-mental 2>/dev/null | grep -q "install ok installed"; then
    echo "calcul-mental was installed already; it is replaced, then removed"
fi
installed_here=true
autopkgtest "$deb" "$BUILD/src/" -- null >"$work/autopkgtest.log" 2>&1 || {
    cat "$work/autopkgtest.log" >&2
    fail "the autopkgtest failed"
}
cp "$work/autopkgtest.log" "$BUILD/autopkgtest.log"
grep -E "^smoke +PASS" "$BUILD/autopkgtest.log" || fail "the smoke test did not pass ($BUILD/autopkgtest.log)"
[ -x /usr/bin/calcul-mental ] || fail "/usr/bin/calcul-mental is missing after installation"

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
