#!/bin/sh
# Starts the program the way a new user does: first with an empty program folder
# named by ZELQUA_HOME, then without ZELQUA_HOME (the per-user data folder). Each
# run logs in as "sa", shows the main window and closes itself. It passes when
# the program exits with 0 (the login worked), the program folder holds every
# shipped file, what a first start leaves (a new database, the login counted in
# Default.ini, a desktop launcher) and the weekday backup, and nothing was
# written beside the program.
# ZELQUA_SMOKE_SHOT, when set, names a PNG that receives a picture of the window.
set -eu
program=$1
shipped=$(cd "$(dirname "$0")/../../resources/program" && pwd)
tree=$(cd "$(dirname "$program")/.." && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/user/Desktop"
mkdir -m 700 "$home/user/run"
if [ -n "${ZELQUA_SMOKE_SHOT:-}" ]; then mkdir -p "$(dirname "$ZELQUA_SMOKE_SHOT")"; fi
before=$(find "$tree/bin" "$tree/share" -newer "$program" | wc -l)

fail() { echo "smoke: $1" >&2; exit 1; }
check() {
    folder=$1
    [ -s "$folder/data/data.db" ] || fail "no database was created in $folder"
    grep -q '^cs=1' "$folder/Default.ini" || fail "the login was not counted in Default.ini"
    ls "$home/user/Desktop/"*.desktop >/dev/null 2>&1 || fail "no desktop launcher was written"
    if grep -qi '^mm=806$' "$folder/Default.ini"; then fail "a password was written to Default.ini"; fi
    ls "$folder/backup/"*.bak >/dev/null 2>&1 || fail "the close wrote no weekday backup"
    (cd "$shipped" && find . -type f ! -name .superseded) | while read -r f; do  # the list of earlier versions stays with the program
        [ -e "$folder/$f" ] || fail "the shipped file $f is missing from $folder"
    done
}

# 1. An empty program folder named by ZELQUA_HOME.
mkdir "$home/program"
HOME="$home/user" XDG_CONFIG_HOME="$home/user/.config" XDG_DATA_HOME="$home/user/.local/share" \
    XDG_RUNTIME_DIR="$home/user/run" ZELQUA_HOME="$home/program" ZELQUA_SMOKE_EXIT=1 timeout 60 "$program"
check "$home/program"

# 2. No ZELQUA_HOME: the per-user data folder, never the build or install tree.
rm -f "$home/user/Desktop/"*.desktop
env -u ZELQUA_HOME -u ZELQUA_SMOKE_SHOT HOME="$home/user" XDG_CONFIG_HOME="$home/user/.config" \
    XDG_DATA_HOME="$home/user/.local/share" XDG_RUNTIME_DIR="$home/user/run" ZELQUA_SMOKE_EXIT=1 \
    timeout 60 "$program"
check "$home/user/.local/share/zelqua"
after=$(find "$tree/bin" "$tree/share" -newer "$program" | wc -l)
[ "$before" -eq "$after" ] || fail "the program wrote beside itself in $tree"
[ ! -e "$tree/share/zelqua/data/data.db" ] || fail "a database lies among the shipped files"
echo "smoke: ok"
