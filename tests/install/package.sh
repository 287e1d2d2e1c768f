#!/usr/bin/env bash
# make package as a user runs it, in a scratch folder: the Debian package
# holds the install's layout under /usr, depends on the terminal library and
# describes itself; extracted with dpkg-deb, its lexcomp compiles the example
# into the same database as the lexcomp of the build.
# Usage: package.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
unset MAKEFLAGS MFLAGS MAKELEVEL
for tool in dpkg-deb cpack; do
  command -v $tool >/dev/null 2>&1 || { echo "package: $tool is not installed; skipped"; exit 77; }
done
scratch=$(mktemp -d /tmp/lexora-package.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

make -s -C "$src" DEB="$scratch/deb" package >"$scratch/make.log" 2>&1 ||
  { cat "$scratch/make.log"; echo "FAIL: make package"; exit 1; }
debs=("$scratch"/deb/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: not one package: ${debs[*]}"; exit 1; }
deb=${debs[0]}

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)
for f in usr/bin/lexcomp usr/bin/lexor usr/share/lexora/LEXOR.HLP \
         usr/share/man/man1/lexcomp.1 usr/share/man/man1/lexor.1 \
         usr/share/doc/lexora/README.md usr/share/doc/lexora/definition-language.md \
         usr/share/doc/lexora/QUIZ.DEF usr/bin/lexweb usr/share/man/man1/lexweb.1 \
         usr/share/lexora/web/xterm.js usr/share/lexora/web/lexweb.js usr/share/lexora/web/DejaVuSansMono.ttf \
         usr/lib/systemd/system/lexweb.service; do
  echo "$files" | grep -qx "\./$f" || fail "package lacks $f"
done
echo "$files" | grep -v '^\./usr/' && fail "package holds files outside /usr"
[ "$(dpkg-deb -f "$deb" Package)" = lexora ] || fail "package name: $(dpkg-deb -f "$deb" Package)"
dpkg-deb -f "$deb" Depends | grep -Eq 'libtinfo6|libncursesw6' ||
  fail "no dependency on the terminal library: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Description | grep -q "quiz" || fail "no description"
grep -q /usr/share/lexora "$scratch/deb/man/lexor.1" || fail "lexor.1 does not name /usr/share/lexora"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
mkdir -p "$scratch/a" "$scratch/b"
cp "$src/examples/QUIZ.DEF" "$scratch/a/"
cp "$src/examples/QUIZ.DEF" "$scratch/b/"
(cd "$scratch/a" && "$root/usr/bin/lexcomp" QUIZ >"$scratch/a.out" 2>&1) ||
  fail "the packaged lexcomp failed: $(cat "$scratch/a.out")"
(cd "$scratch/b" && "$build/lexcomp" QUIZ >/dev/null 2>&1)
cmp -s "$scratch/a/QUIZ.LXD" "$scratch/b/QUIZ.LXD" || fail "the packaged lexcomp wrote another database"
"$root/usr/bin/lexor" --version | grep -q lexor || fail "the packaged lexor does not start"
grep -q /usr/share/lexora "$root/usr/bin/lexor" || fail "the packaged lexor does not look in /usr/share/lexora"
grep -q /usr/share/lexora/web "$root/usr/bin/lexweb" || fail "the packaged lexweb does not serve /usr/share/lexora/web"
grep -q '^ExecStart=/usr/bin/lexweb ' "$root/usr/lib/systemd/system/lexweb.service" || fail "the unit does not start /usr/bin/lexweb"

if [ "$failures" -gt 0 ]; then
  echo "package: $failures failures"
  exit 1
fi
echo "package: passed"
