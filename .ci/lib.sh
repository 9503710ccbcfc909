# shellcheck shell=bash
# The helpers that every leg of .ci/legs sources, and the setting they share: strict shell options,
# the repository's top folder as the working folder, and CTest's parallel level. A leg runs alone,
# in a process of its own (`.ci/legs/45-windows-installer.sh`), or as one of .ci/run's legs.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# shellcheck source=packaging/release-facts.sh
source packaging/release-facts.sh # release_version and the installed files

export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"

# on_exit COMMAND [ARGUMENT...]: runs the command when the leg ends, on failure as on success (the
# last one registered first), so that no scratch folder, Wine server or display outlives the leg.
exit_commands=()
on_exit() {
    exit_commands=("$(printf '%q ' "$@")" "${exit_commands[@]}")
}
run_exit_commands() {
    local command
    for command in "${exit_commands[@]}"; do
        eval "$command" || true
    done
}
trap run_exit_commands EXIT

# use_wine_prefix PREFIX: Wine's environment for the rest of the leg: the prefix (in a build tree),
# no debug messages, and no menu builder, which would write the prefix's menu entries and file
# types into the home folder (as cmake/mingw-w64-x86_64.cmake sets it for the build's own runs).
# The prefix's server and its programs are ended when the leg ends.
use_wine_prefix() {
    export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
    on_exit stop_wine_server
}
stop_wine_server() {
    wineserver -k 2>/dev/null || true # none left running is fine
}

# ensure_packages PACKAGE...: installs those of the Debian packages that are missing. The package
# lists are brought up to date once per run, before the first install: .ci/run names a file
# (TALVERIN_CI_APT_UPDATED) that records it for all its legs; a leg run alone has one of its own.
if [[ -z "${TALVERIN_CI_APT_UPDATED:-}" ]]; then
    TALVERIN_CI_APT_UPDATED=$(mktemp)
    on_exit rm -f "$TALVERIN_CI_APT_UPDATED"
fi
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    if ((${#missing[@]} > 0)); then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        if [[ ! -s "$TALVERIN_CI_APT_UPDATED" ]]; then
            apt-get update -q
            echo updated >"$TALVERIN_CI_APT_UPDATED"
        fi
        apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

# check_install BUILD_DIR FILE...: installs the build in BUILD_DIR into a scratch folder and fails
# unless each FILE (a path in that folder) is there.
check_install() {
    local build_dir=$1
    shift
    local prefix
    prefix=$(mktemp -d)
    on_exit rm -rf "$prefix"
    cmake --install "$build_dir" --prefix "$prefix" >/dev/null
    local file
    for file in "$@"; do
        if [[ ! -f "$prefix/$file" ]]; then
            echo "cmake --install $build_dir did not install $file" >&2
            return 1
        fi
    done
    echo "cmake --install $build_dir installs $*"
}

# The Debian packages that the release folder's builds need (the release, aarch64 and windows
# presets).
# shellcheck disable=SC2034 # used by the legs that source this file
release_packages=(cmake ninja-build g++ git dpkg-dev go-md2man groff-base man-db zip
    g++-aarch64-linux-gnu qemu-user g++-mingw-w64-x86-64-posix wixl msitools faketime)

# release_folder: the release folder of this checkout (cmake --workflow --preset release-packages),
# made or brought up to date first; prints its path.
release_folder() {
    cmake --workflow --preset release-packages >&2
    echo "$PWD/build/release-packages/talverin-tools-$(release_version)"
}
