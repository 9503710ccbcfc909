# shellcheck shell=bash
# The helpers that every leg of .ci/legs sources, and the setting they share: strict shell options,
# the repository's top folder as the working folder, and CTest's parallel level. A leg runs alone,
# in a process of its own (`.ci/legs/45-windows-installer.sh`), or as one of .ci/run's legs.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"

# ensure_packages PACKAGE...: installs those of the Debian packages that are missing. The package
# lists are brought up to date once per run: .ci/run names a file (TALVERIN_CI_APT_UPDATED) that
# records it for all its legs; a leg run alone updates them once itself.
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
        if [[ -z "${TALVERIN_CI_APT_UPDATED:-}" || ! -s "$TALVERIN_CI_APT_UPDATED" ]]; then
            apt-get update -q
            if [[ -n "${TALVERIN_CI_APT_UPDATED:-}" ]]; then
                echo updated >"$TALVERIN_CI_APT_UPDATED"
            else
                export TALVERIN_CI_APT_UPDATED=/dev/null # this process: updated
            fi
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
    cmake --install "$build_dir" --prefix "$prefix" >/dev/null
    local file
    for file in "$@"; do
        if [[ ! -f "$prefix/$file" ]]; then
            echo "cmake --install $build_dir did not install $file" >&2
            return 1
        fi
    done
    rm -rf "$prefix"
    echo "cmake --install $build_dir installs $*"
}

# The Debian packages that the release folder's builds need (the release and windows presets).
# shellcheck disable=SC2034 # used by the legs that source this file
release_packages=(cmake ninja-build g++ git dpkg-dev go-md2man groff-base man-db zip
    g++-mingw-w64-x86-64-posix wixl msitools faketime)

# release_folder: the release folder of this checkout (cmake --workflow --preset release-packages),
# made or brought up to date first; prints its path.
release_folder() {
    cmake --workflow --preset release-packages >&2
    echo "$PWD/build/release-packages/talverin-tools-$(release_version)"
}

# release_version: the project's version, as CMakeLists.txt sets it.
release_version() {
    sed -n '/^project(/,/)/s/^ *VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt
}
