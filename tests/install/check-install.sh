#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a Linux user gets: the programs,
# the shipped settings and the desktop entry, and a first start that sets up the user's own
# settings folder. Argument: the build folder.
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "check-install: $*" >&2; exit 1; }
for f in bin/vuzedurivez bin/vuzedurivez-cli bin/vuzedurivez-sim \
         share/vuzedurivez/VUZedurivez.INI share/vuzedurivez/TCVRDATA.TXT \
         share/applications/vuzedurivez.desktop \
         share/icons/hicolor/scalable/apps/vuzedurivez.svg share/doc/vuzedurivez/README.md; do
  [[ -e $prefix/$f ]] || fail "missing $f"
done
grep -qx 'Exec=vuzedurivez' "$prefix/share/applications/vuzedurivez.desktop" || fail "desktop entry without Exec"
grep -qx 'Icon=vuzedurivez' "$prefix/share/applications/vuzedurivez.desktop" || fail "desktop entry without Icon"

# First start of the installed console front end: no settings beside it, so the user's folder
# gets the shipped copy, and the run works from there.
home=$tmp/home
mkdir -p "$home"
HOME=$home XDG_CONFIG_HOME= "$prefix/bin/vuzedurivez-cli" --simulate initialise >/dev/null 2>"$tmp/err" ||
  fail "installed vuzedurivez-cli --simulate initialise failed: $(cat "$tmp/err")"
cmp -s "$home/.config/VUZedurivez/VUZedurivez.INI" "$prefix/share/vuzedurivez/VUZedurivez.INI" ||
  fail "the user's settings folder was not seeded from the shipped settings file"
[[ -f $home/.config/VUZedurivez/TCVRDATA.TXT ]] || fail "the sample data file was not copied"
echo "check-install: ok"
