#!/usr/bin/env bash
# Builds the programs, lays out a program folder with the generated sample region
# and starts mirvtl from it. Extra arguments go to mirvtl (for example "town=Город;").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"
folder="${SAMPLE_DIR:-$build/sample}"
"$build/tools/make-sample/make-sample" --out "$folder" --programs "$build/app"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$folder/mirvtl" "$@"
fi
exec "$folder/mirvtl" "$@"
