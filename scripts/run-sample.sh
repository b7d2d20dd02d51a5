#!/usr/bin/env bash
# Builds the programs, lays out a program folder with the generated sample region,
# starts the sample's update server and then mirvtl from the folder; the server
# stops when the sample's programs have ended (the updater may end mirvtl to
# install and start it again). Both programs reach the server through the environment
# (MIRVTL_DATA_SERVERS, MIRVTL_UPDATE_SERVERS, MIRVTL_MODULE_SERVERS), which takes the
# build's addresses' place. Extra arguments go to mirvtl (for example "town=Город;").
# A sample laid out by the same make-sample is kept with what was installed into
# it, so that a second run goes on from the first (only the programs are copied
# anew); SAMPLE_FRESH=1 lays it out anew all the same.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"
folder="${SAMPLE_DIR:-$build/sample}"
server_folder="${SAMPLE_SERVER_DIR:-$build/sample-server}"
stamp="$folder/.make-sample"
want="$(sha256sum "$build/tools/make-sample/make-sample" | cut -d' ' -f1) $server_folder"
if [ "${SAMPLE_FRESH:-0}" != 1 ] && [ -d "$server_folder" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$want" ]; then
  for p in app/mirvtl:mirvtl app/updater:updater tools/sample-installer/sample-installer:installer; do
    from="$build/${p%%:*}" to="$folder/${p#*:}"
    cmp -s "$from" "$to" || { rm -f "$to"; cp "$from" "$to"; }
  done
else
  rm -f "$stamp"
  "$build/tools/make-sample/make-sample" --out "$folder" --programs "$build/app" --server "$server_folder"
  printf '%s\n' "$want" > "$stamp"
fi

url_file=$(mktemp)
"$build/tools/sample-server/sample-server" --root "$server_folder" --url-file "$url_file" >/dev/null &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; rm -f "$url_file"' EXIT
for _ in $(seq 100); do
  [ -s "$url_file" ] && break
  kill -0 "$server_pid" 2>/dev/null || { echo "run-sample: the sample server did not start" >&2; exit 1; }
  sleep 0.1
done
base=$(head -n 1 "$url_file")
[ -n "$base" ] || { echo "run-sample: the sample server gave no address" >&2; exit 1; }
export MIRVTL_UPDATE_SERVERS="$base"
export MIRVTL_MODULE_SERVERS="$base"
# The product's data server is named without its trailing "/".
export MIRVTL_DATA_SERVERS="${base%/}"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "$folder/mirvtl" "$@"
else
  "$folder/mirvtl" "$@" || true
  while pgrep -f -x "$folder/(mirvtl|updater)( .*)?" >/dev/null; do sleep 1; done
fi
