#!/usr/bin/env bash
# Installs what is missing, builds Harvix and starts it (on the sample log unless a file is given).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
exec build/harvix "${1:-data/sample.log}"
