#!/usr/bin/env bash
# The release folder (cmake --workflow --preset release-packages): made from this checkout under
# umask 022 and again from a clone of it in another folder, later, under umask 077, the two
# byte-identical and their files of the same modes; its packages checked by
# packaging/check-packages.sh (checksums, lintian, manual pages, the arm64 programs under qemu, the
# zip's guides and examples), and the Debian build's install rules.
# shellcheck source=SCRIPTDIR/../lib.sh
source "$(dirname "$0")/../lib.sh"
ensure_packages "${release_packages[@]}" lintian unzip

if [[ -n "$(git status --porcelain --untracked-files=no)" ]]; then
    echo "the working tree has changes that a clone would not have: commit them first" >&2
    exit 1
fi

echo "-- The release folder of this checkout, under umask 022"
first=$(umask 022 && release_folder)

echo "-- The release folder of a clone, in another folder and later, under umask 077"
scratch=$(mktemp -d)
on_exit rm -rf "$scratch"
(umask 077 && git clone -q . "$scratch/talverin-tools" &&
    cd "$scratch/talverin-tools" && cmake --workflow --preset release-packages >/dev/null)
second=$scratch/talverin-tools/build/release-packages/$(basename "$first")
modes() { (cd "$1" && stat -c '%A %n' . -- *); }
if ! diff <(modes "$first") <(modes "$second"); then
    echo "the files of the release folders of this checkout and of a clone differ in mode" >&2
    exit 1
fi
if ! diff -r "$first" "$second"; then
    name=$(basename "$first")
    version=$(release_version)
    debs=("talverin-tools_${version}_amd64.deb" "talverin-tools_${version}_arm64.deb")
    zip=talverin-tools-${version}-windows-x86_64.zip
    msi=${zip%.zip}.msi
    for folder in "$first" "$second"; do
        echo "== $folder"
        for deb in "${debs[@]}"; do
            cmp -s "$first/$deb" "$second/$deb" ||
                { ar tv "$folder/$deb"; dpkg-deb -c "$folder/$deb"; }
        done
        cmp -s "$first/$zip" "$second/$zip" || unzip -Z -v "$folder/$zip"
        cmp -s "$first/$msi" "$second/$msi" || msiinfo suminfo "$folder/$msi"
    done
    if ! cmp -s "$first/$msi" "$second/$msi"; then
        mkdir "$scratch/msi-first" "$scratch/msi-second"
        msidump -t -s -d "$scratch/msi-first" "$first/$msi"
        msidump -t -s -d "$scratch/msi-second" "$second/$msi"
        diff -r "$scratch/msi-first" "$scratch/msi-second"
    fi
    echo "the release folders $name of this checkout and of a clone differ" >&2
    exit 1
fi
echo "both release folders are the same, byte for byte:"
(cd "$first" && sha256sum -- *)
rm -rf "$scratch" # now: the clone's builds are large

packaging/check-packages.sh "$first"

echo "-- Install the Debian package's build"
check_install build/release-packages/deb "${linux_installed_files[@]}"
