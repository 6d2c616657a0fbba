# Sourced by the packaging scripts: apt-get that waits while another apt or dpkg
# holds the lock instead of failing at once.
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

apt_get() {
    tries=0
    until $SUDO apt-get -o DPkg::Lock::Timeout=300 "$@"; do
        tries=$((tries + 1))
        [ "$tries" -lt 5 ] || return 1
        echo "apt-get $*: failed, trying again in 20 s" >&2
        sleep 20
    done
}

apt_install() {
    apt_get update -qq
    apt_get install -y -qq --no-install-recommends "$@" >/dev/null
}
