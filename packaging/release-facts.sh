# shellcheck shell=bash
# What the release's scripts share, each sourcing this file from the repository's top folder
# (.ci/lib.sh, packaging/check-packages.sh, packaging/windows/test-installer.sh): the project's
# version, and the files that the install rules (cmake/install.cmake) put in each platform's
# packages.

# release_version: the project's version, as project() in CMakeLists.txt sets it.
release_version() {
    sed -n '/^project(/,/)/s/^ *VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt
}

# The files of the Linux build's install (cmake --install, and the Debian package under /usr) and
# of the Windows build's (the zip archive and the installer), by their paths in the install folder.
# shellcheck disable=SC2034 # used by the scripts that source this file
linux_installed_files=(bin/{norite,dacite,gneiss,restart}
    share/man/man1/{norite,dacite,gneiss,restart}.1.gz
    share/doc/talverin-tools/{copyright,changelog.gz,README.md.gz}
    share/doc/talverin-tools/examples/{block1.grc,sample.spa,sample.rdb,solved.res}
    share/lintian/overrides/talverin-tools)
# shellcheck disable=SC2034
windows_installed_files=(bin/{norite,dacite,gneiss,restart}.exe README.txt WINDOWS.txt CHANGELOG.txt
    copyright.txt docs/{norite,dacite,gneiss,restart}.txt
    examples/{block1.grc,sample.spa,sample.rdb,solved.res})
