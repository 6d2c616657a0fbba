#!/bin/bash
# Checks the package that tools/package.sh built: lintian, the desktop entry and
# the AppStream metadata, then installs it on this machine, starts the installed
# program offscreen and removes the package again. Needs root (or sudo).
set -eu -o pipefail
cd "$(dirname "$0")/.."
. tools/apt.sh
apt_install lintian desktop-file-utils appstream dpkg-dev file

fail() {
    echo "package-check: $*" >&2
    exit 1
}

set -- build/package/tarvena_*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    fail "expected exactly one build/package/tarvena_*.deb; run tools/package.sh"
fi
deb=$(realpath "$1")
version=$(dpkg-deb --field "$deb" Version)
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "tarvena_${version}_${arch}.deb" ] || fail "$deb: not named tarvena_${version}_${arch}.deb"
echo "package-check: $deb, $(stat -c %s "$deb") bytes"

work=$(mktemp -d)
installed=0
cleanup() {
    [ -z "${pid:-}" ] || { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
    [ "$installed" -eq 0 ] || apt_get purge -y -qq tarvena >/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Errors and warnings fail; what is left at the info level is explained in the README.
lintian --fail-on error,warning --info "$deb"

root="$work/root"
dpkg-deb --extract "$deb" "$root"
for desktop in "$root"/usr/share/applications/*.desktop; do
    desktop-file-validate "$desktop"
done
for meta in "$root"/usr/share/metainfo/*.metainfo.xml; do
    appstreamcli validate --no-net "$meta"
done

# Private modules need no ldconfig run: no maintainer script at all.
dpkg-deb --control "$deb" "$work/control"
for script in postinst postrm preinst prerm triggers; do
    [ ! -e "$work/control/$script" ] || fail "the package has a $script script"
done
# The completions where bash-completion and zsh look for them.
[ -f "$root/usr/share/bash-completion/completions/tarvena-cli" ] || fail "no bash completion"
[ -f "$root/usr/share/zsh/vendor-completions/_tarvena-cli" ] || fail "no zsh completion"

# What the desktop and man find must be in the package.
for program in "$root"/usr/bin/*; do
    name=$(basename "$program")
    [ -f "$root/usr/share/man/man1/$name.1.gz" ] || fail "$name has no manual page"
done
for desktop in "$root"/usr/share/applications/*.desktop; do
    exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [ -x "$root/usr/bin/$exec_name" ] || fail "$desktop starts $exec_name, which is not in /usr/bin"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    for side in 16 22 24 32 48 64 128 256; do
        [ -f "$root/usr/share/icons/hicolor/${side}x${side}/apps/$icon.png" ] \
            || fail "icon $icon missing at ${side}x${side}"
    done
    [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "icon $icon has no scalable form"
done
# The package talks to the real servers, never to the sample server.
if grep -q '127\.0\.0\.1' "$root"/usr/bin/*; then
    fail "a program in the package was built for the sample server"
fi

apt_get install -y -qq "$deb" >/dev/null
installed=1

# Started from its installed path with a temporary folder of its own: its private
# folder made and its window drawn while it keeps running.
tmp="$work/tmp"
mkdir "$tmp"
log="$work/tarvena.log"
env -i PATH=/usr/bin:/bin HOME="$work" TMPDIR="$tmp" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='qt.widgets.painting=true' \
    /usr/bin/tarvena >"$log" 2>&1 &
pid=$!
drawn=0
for _ in $(seq 300); do
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid" && status=0 || status=$?
        pid=""
        tail -n 40 "$log" >&2
        fail "the installed tarvena ended at start (status $status)"
    fi
    if [ -d "$tmp/tarvena-$(id -u)" ] && grep -q '^qt.widgets.painting: Flushing' "$log"; then
        drawn=1
        break
    fi
    sleep 0.1
done
[ "$drawn" -eq 1 ] || {
    tail -n 40 "$log" >&2
    [ -d "$tmp/tarvena-$(id -u)" ] || fail "the installed tarvena made no private folder within 30 s"
    fail "the installed tarvena drew no window within 30 s"
}
# The advertisement feed's download after the first paint loads the online module.
sleep 1
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""
if grep -q 'yüklenemedi' "$log"; then
    tail -n 40 "$log" >&2
    fail "the installed tarvena could not load its module"
fi
echo "package-check: /usr/bin/tarvena started and drew its window"

# The history window's module is where the program looks for it and finds its libraries.
module=$(find "$root/usr/lib" -path '*/tarvena/tarvena-history.so' | head -n 1)
[ -n "$module" ] || fail "the package has no tarvena-history.so in <libdir>/tarvena/"
installed_module=${module#"$root"}
[ -f "$installed_module" ] || fail "$installed_module is not installed"
# ldd's output kept whole: a failed ldd is a failure, not an empty list that passes.
program_libs=$(ldd /usr/bin/tarvena) || fail "ldd /usr/bin/tarvena failed"
module_libs=$(ldd "$installed_module") || fail "ldd $installed_module failed"
if printf '%s\n' "$program_libs" | grep -q libQt6Charts; then
    fail "/usr/bin/tarvena links Qt Charts; only its history module may"
fi
printf '%s\n' "$module_libs" | grep -q 'libQt6Charts.*=> /' || fail "$installed_module cannot find Qt Charts"
if printf '%s\n' "$module_libs" | grep -q 'not found'; then
    fail "$installed_module misses a library"
fi
echo "package-check: the history window's module is installed and finds its libraries"

# So is the window's network and history module; the program itself needs none of what it carries.
online=$(find "$root/usr/lib" -path '*/tarvena/tarvena-online.so' | head -n 1)
[ -n "$online" ] || fail "the package has no tarvena-online.so in <libdir>/tarvena/"
installed_online=${online#"$root"}
[ -f "$installed_online" ] || fail "$installed_online is not installed"
online_libs=$(ldd "$installed_online") || fail "ldd $installed_online failed"
if printf '%s\n' "$program_libs" | grep -qE 'libQt6(Network|Sql|Xml)'; then
    fail "/usr/bin/tarvena links Qt Network, Sql or Xml; only its online module may"
fi
if printf '%s\n' "$online_libs" | grep -q 'not found'; then
    fail "$installed_online misses a library"
fi
echo "package-check: the window's online module is installed and finds its libraries"

# The package always installs the command line: its absence is a failure, not a skip.
[ -x /usr/bin/tarvena-cli ] || fail "/usr/bin/tarvena-cli is not installed"
/usr/bin/tarvena-cli --version || fail "tarvena-cli --version failed"
# show reads the store only (a fresh one holds no figures: status 1, an empty list);
# history loads the installed module and opens a history.
status=0
shown=$(TMPDIR="$tmp" /usr/bin/tarvena-cli show akbank --json 2>/dev/null) || status=$?
[ "$status" -eq 1 ] && printf '%s' "$shown" | grep -q '"sources": \[' \
    || fail "tarvena-cli show on a fresh store ended with $status: $shown"
XDG_DATA_HOME="$tmp/data" /usr/bin/tarvena-cli history tcmb usd --json >/dev/null \
    || fail "tarvena-cli could not load its module from the installed path"
echo "package-check: /usr/bin/tarvena-cli runs and loads its module"
env -i PATH=/usr/bin:/bin /usr/bin/tarvena --version | grep -q '^tarvena ' \
    || fail "tarvena --version needs a display or failed"

apt_get purge -y -qq tarvena >/dev/null
installed=0
! [ -e /usr/bin/tarvena ] || fail "/usr/bin/tarvena is still there after removal"
echo "package-check: passed"
