#!/bin/bash
# Installs everything the build and the tests need on Debian 12 (run as root).
set -euo pipefail
SUDO=""; [[ $(id -u) -eq 0 ]] || SUDO=sudo
# Firebird asks for a SYSDBA password at install time; this one only guards the local test server.
echo "firebird3.0-server shared/firebird/sysdba_password/first_install password corvane-test" | $SUDO debconf-set-selections
$SUDO apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  g++ clang clang-format libclang-rt-14-dev cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
  nlohmann-json3-dev libsimdjson-dev qt6-base-dev libqt6sql6-sqlite libqt6sql6-ibase qt6-httpserver-dev qcoro-qt6-dev \
  libssl-dev libsqlite3-dev libxlsxwriter-dev firebird3.0-server firebird3.0-utils \
  xvfb xauth x11-utils imagemagick fonts-dejavu-core python3-openpyxl openssl dbus-daemon \
  git trayer xdotool libxcb1-dev
