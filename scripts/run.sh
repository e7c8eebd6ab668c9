#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it. Arguments go to the program.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
BUILD_DIR="$build" bash "$here/scripts/build.sh"
exec "$build/src/app/shelfkeep" "$@"
