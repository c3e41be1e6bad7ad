#!/bin/sh
# Installs the pinned SDK client (package-lock.json) into the build tree for the SDK client tests.
# usage: install_client.sh SOURCE_FOLDER CLIENT_FOLDER
# Without node nothing can run the client: says so and exits 77, which CTest counts as skipped;
# the tests skip too. node without npm is a machine that cannot run them, and fails.
set -eu
source_folder=$1
client_folder=$2
if ! command -v node >/dev/null 2>&1 && ! command -v nodejs >/dev/null 2>&1; then
  echo "node is not installed (Debian package nodejs, see scripts/lib.sh): the SDK client tests are skipped"
  exit 77
fi
if ! command -v npm >/dev/null 2>&1; then
  echo "npm is not installed (Debian package npm, see scripts/lib.sh): the SDK client cannot be installed" >&2
  exit 1
fi
mkdir -p "$client_folder"
cp "$source_folder/package.json" "$source_folder/package-lock.json" "$client_folder/"
cd "$client_folder"
exec npm ci --no-audit --no-fund --ignore-scripts --loglevel=error
