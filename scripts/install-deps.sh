#!/bin/sh
# Installs every Debian package the build, the program and the tests need.
# Idempotent: when everything is present it only checks and returns.
set -eu

PACKAGES="cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev \
qt6-base-dev qt6-serialport-dev libsqlcipher-dev libssl-dev libxlsxwriter-dev libminizip-dev \
libzint-dev libcurl4-openssl-dev libfreexl-dev libcups2-dev xvfb xauth fonts-wqy-microhei poppler-utils qt6-translations-l10n"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    SUDO=""
    if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    # shellcheck disable=SC2086
    $SUDO apt-get install -y --no-install-recommends $missing
fi
