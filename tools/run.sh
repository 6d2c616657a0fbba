#!/bin/sh
# Installs what is needed, builds the `sample` preset and runs the program against
# the sample server on 127.0.0.1:8765, which stands in for every outside server.
# Without a display it runs the screenshots tool instead: every tab updated
# offscreen and saved as a picture in ./screenshots (arguments go to that tool,
# e.g. --out DIR). The server is stopped when the program or the tool ends.
set -eu
here=$(pwd)
cd "$(dirname "$0")/.."
root=$(pwd)
port=8765
build="$root/build/sample"

./tools/deps.sh
cmake --preset sample
cmake --build --preset sample -j"$(nproc)" --target tarvena sample-server screenshots

log="$build/sample-server.log"
"$build/tools/sample-server" --port "$port" 2>"$log" &
server=$!
stop_server() {
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Ready when it says so; it leaves at once when the port is taken.
tries=0
until grep -q "listening on" "$log" 2>/dev/null; do
    if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 100 ]; then
        echo "run.sh: the sample server did not start:" >&2
        cat "$log" >&2
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.1
done
echo "run.sh: sample server on 127.0.0.1:$port, requests logged in $log"

status=0
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    "$build/tarvena" || status=$?
else
    echo "run.sh: no display; taking pictures of every tab offscreen instead"
    (cd "$here" && QT_QPA_PLATFORM=offscreen "$build/tools/screenshots" "$@") || status=$?
fi
exit "$status"
