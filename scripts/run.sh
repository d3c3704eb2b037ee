#!/usr/bin/env bash
# Installs what is missing, builds Harvix and starts it (on the sample log unless a file is given).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHARVIX_BUILD_TESTS=OFF
cmake --build build-run
exec build-run/harvix "${1:-data/sample.log}"
