#!/bin/sh
# Starts the program in a fresh program folder (holding the shipped files); it
# logs in as "sa", shows the main window and closes itself. The run passes when
# the program exits with 0 (the login worked) and left what a first start leaves:
# a new database, the login counted in Default.ini and a desktop launcher.
# ZELQUA_SMOKE_SHOT, when set, names a PNG that receives a picture of the window.
set -eu
program=$1
shipped=$(cd "$(dirname "$0")/../../resources/program" && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/program" "$home/user/Desktop"
mkdir -m 700 "$home/user/run"
cp -R "$shipped/." "$home/program/"
if [ -n "${ZELQUA_SMOKE_SHOT:-}" ]; then mkdir -p "$(dirname "$ZELQUA_SMOKE_SHOT")"; fi
rm -f "$home/program/data/.keep"

HOME="$home/user" XDG_CONFIG_HOME="$home/user/.config" XDG_RUNTIME_DIR="$home/user/run" \
    ZELQUA_HOME="$home/program" ZELQUA_SMOKE_EXIT=1 timeout 60 "$program"

fail() { echo "smoke: $1" >&2; exit 1; }
[ -s "$home/program/data/data.db" ] || fail "no database was created"
grep -q '^cs=1' "$home/program/Default.ini" || fail "the login was not counted in Default.ini"
ls "$home/user/Desktop/"*.desktop >/dev/null 2>&1 || fail "no desktop launcher was written"
if grep -qi '^mm=806$' "$home/program/Default.ini"; then fail "a password was written to Default.ini"; fi
echo "smoke: ok"
