#!/bin/sh
# Runs the sample build under the real Orca screen reader (the kit of listen.sh,
# say.py and tree.py) and checks what Orca says in the comparison and history
# windows and the past-bulletins dialog. Builds nothing: `cmake --preset sample`
# and `cmake --build --preset sample --target tarvena tarvena-history sample-server`
# first. The kit is taken from TARVENA_ORCA_KIT (../shared/tools/orca beside the
# checkout by default); without it the check is skipped. A few minutes at most.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
kit=${TARVENA_ORCA_KIT:-$root/../shared/tools/orca}
build=${TARVENA_SAMPLE_BUILD:-$root/build/sample}

if [ ! -x "$kit/listen.sh" ] || [ ! -x "$kit/say.py" ]; then
    echo "orca-check: no Orca kit at $kit (set TARVENA_ORCA_KIT); skipped"
    exit 0
fi
for f in tarvena tarvena-history.so tarvena-online.so tools/sample-server CMakeCache.txt; do
    if [ ! -e "$build/$f" ]; then
        echo "orca-check: $build/$f missing: build the sample preset first" >&2
        exit 1
    fi
done
# The port the sample build was compiled to talk to.
port=$(sed -n 's/^TARVENA_RATE_HOST:[A-Z]*=127\.0\.0\.1:\([0-9]*\)$/\1/p' "$build/CMakeCache.txt")
if [ -z "$port" ]; then
    echo "orca-check: $build is not a sample build (its hosts are not 127.0.0.1)" >&2
    exit 1
fi

scratch=${ORCA_CHECK_SCRATCH:-$(mktemp -d /tmp/orca-check.XXXXXX)}
mkdir -p "$scratch"
log="$scratch/sample-server.log"
server=
stop_all() {
    "$kit/listen.sh" --stop --scratch "$scratch" > /dev/null 2>&1 || true
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

"$build/tools/sample-server" --port "$port" 2>"$log" &
server=$!
tries=0
until grep -q "listening on" "$log" 2>/dev/null; do
    if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 100 ]; then
        echo "orca-check: the sample server did not start on port $port:" >&2
        cat "$log" >&2
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.1
done

# Stored figures written by hand, so that what is compared does not hang on the day.
python3 "$root/tools/orca_check.py" --store "$scratch/tmp/tarvena-$(id -u)/Kurlar.INI"

"$kit/listen.sh" --scratch "$scratch" -- "$build/tarvena" > "$scratch/listen.out"
cat "$scratch/listen.out"
eval "$(grep '^export ' "$scratch/listen.out")"
status=0
timeout 300 python3 "$root/tools/orca_check.py" --kit "$kit" || status=$?
# Kept when something failed: spoken.log and logs/ say more.
if [ "$status" -ne 0 ]; then
    echo "orca-check: what Orca said and the logs are in $scratch" >&2
elif [ -z "${ORCA_CHECK_SCRATCH:-}" ]; then
    stop_all
    server=
    rm -rf "$scratch"
fi
exit "$status"
