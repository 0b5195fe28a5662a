#!/bin/sh
# Starts the program in a fresh program folder and lets it close itself.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
ZELQUA_HOME="$home" ZELQUA_SMOKE_EXIT=1 timeout 60 "$1"
