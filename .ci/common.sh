# shellcheck shell=bash
# Shared by ./run, ./test and bench/run: installing what packages.txt lists and building a preset.

# Installs the packages of packages.txt that are not installed yet (apt-get update only when some are missing).
install_missing_packages() {
    local root missing=() pkg
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    while read -r pkg; do
        pkg="${pkg%%#*}"
        pkg="${pkg//[[:space:]]/}"
        [[ -z $pkg ]] && continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || missing+=("$pkg")
    done <"$root/packages.txt"
    [[ ${#missing[@]} == 0 ]] && return 0
    echo "==> installing ${missing[*]}"
    local sudo=()
    [[ $(id -u) == 0 ]] || sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Build and test jobs: every core unless JOBS says otherwise.
build_jobs() { echo "${JOBS:-$(nproc)}"; }

# Configures and builds one preset of CMakePresets.json.
build_preset() {
    local preset=$1
    echo "==> building $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --parallel "$(build_jobs)"
}
