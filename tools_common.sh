# Shared set-up of run.sh and test.sh: install the Debian packages the build
# needs (as root), or say which apt-get line to run.
kalm_packages="cmake g++ make libncurses-dev libgtest-dev libbenchmark-dev tmux"

kalm_missing_packages() {
    local missing=""
    for p in $kalm_packages; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    echo "$missing"
}

kalm_install_packages() {
    local missing
    missing=$(kalm_missing_packages)
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing:$missing" >&2
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q >&2 && apt-get install -y -q $missing >&2
    else
        echo "kalm needs these packages; run:" >&2
        echo "  sudo apt-get install$missing" >&2
        return 1
    fi
}
