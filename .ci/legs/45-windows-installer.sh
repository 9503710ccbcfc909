#!/usr/bin/env bash
# The Windows installer of the release folder under Wine (packaging/windows/test-installer.sh): a
# silent install in a fresh prefix, the files, examples, guides, Start-menu folder and Send To
# entries checked, the version resource of every installed program read back, the programs run,
# and a silent uninstall that leaves none of it and restores the user's own PATH exactly. Makes the
# release folder first, or brings it up to date.
# shellcheck source=SCRIPTDIR/../lib.sh
source "$(dirname "$0")/../lib.sh"
ensure_packages "${release_packages[@]}" wine wine64 unzip python3 binutils-mingw-w64-x86-64 xvfb \
    procps

release_folder >/dev/null
packaging/windows/test-installer.sh build/release-packages
