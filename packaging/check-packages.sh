#!/usr/bin/env bash
# Checks the packages of a release folder (cmake --workflow --preset release-packages):
#   packaging/check-packages.sh [FOLDER]
# (build/release-packages/talverin-tools-VERSION unless given). SHA256SUMS holds; lintian finds
# nothing in the Debian packages; its manual pages pass man's warnings and name where it puts the
# README and the sample files, which it holds, and no Windows place; its norite converts the sample.
# The folder's files and the Debian packages' entries have the modes of the build, not the umask's.
# The arm64 package holds the same files as the amd64 one, and its programs, run under
# qemu-aarch64, print and write on the sample files what the amd64 ones do.
# The zip holds the programs, the guides as text files with CR LF line ends that name the Windows
# places of the README and the examples and no Debian one, the note for Windows users, the
# changelog, the copyright file and the sample files; neither carries the changelog's Unreleased
# section. The release notes are the changelog's newest section. Needs lintian, man-db, unzip,
# dpkg, cmake and qemu-user; .ci/legs/50-packages.sh installs them.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=SCRIPTDIR/release-facts.sh
source packaging/release-facts.sh
version=$(release_version)
folder=$(realpath "${1:-build/release-packages/talverin-tools-$version}")
deb=$folder/talverin-tools_${version}_amd64.deb
arm64_deb=$folder/talverin-tools_${version}_arm64.deb
zip=$folder/talverin-tools-$version-windows-x86_64.zip
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT # on failure as on success

echo "-- The release folder and its checksums"
(cd "$folder" && ls -l && sha256sum -c SHA256SUMS)
expected_files="RELEASE-NOTES.md SHA256SUMS talverin-tools-$version-windows-x86_64.msi \
talverin-tools-$version-windows-x86_64.zip talverin-tools-$version.tar.gz talverin-tools_${version}_amd64.deb \
talverin-tools_${version}_arm64.deb"
if [[ "$(cd "$folder" && echo *)" != "$expected_files" ]]; then
    echo "the release folder holds $(cd "$folder" && echo *), not $expected_files" >&2
    exit 1
fi
# The modes are the build's, whatever the builder's umask: 0644 files in the folder, and in the
# Debian packages 0755 folders and programs and 0644 other files.
if find "$folder" -mindepth 1 ! -perm 0644 | grep .; then
    echo "these files of the release folder are not of mode 0644" >&2
    exit 1
fi
allowed_modes='^(drwxr-xr-x .*/|-rwxr-xr-x .* \./usr/bin/[^/]+|-rw-r--r-- .*[^/])$'
for package in "$deb" "$arm64_deb"; do
    if dpkg-deb -c "$package" | grep -vE "$allowed_modes"; then
        echo "these entries of $package have other modes than 0755 folders and programs and 0644 files" >&2
        exit 1
    fi
done
head -n 1 "$folder/RELEASE-NOTES.md" | grep -qx "# TALVERIN input tools $version ([0-9-]*)" ||
    { echo "RELEASE-NOTES.md is not the notes of $version" >&2; exit 1; }
tar tzf "$folder/talverin-tools-$version.tar.gz" >"$scratch/source-files"
grep -qx "talverin-tools-$version/CMakeLists.txt" "$scratch/source-files" ||
    { echo "the source archive holds no talverin-tools-$version/CMakeLists.txt" >&2; exit 1; }

echo "-- lintian on the Debian packages: no error, no warning"
for package in "$deb" "$arm64_deb"; do
    lintian --tag-display-limit 0 "$package" 2>&1 | tee "$scratch/lintian.out"
    if grep -q '^[EW]: ' "$scratch/lintian.out"; then
        echo "lintian reports errors or warnings on $package" >&2
        exit 1
    fi
done

echo "-- The manual pages in the Debian package pass man's warnings, as lintian runs it"
dpkg -x "$deb" "$scratch/deb"
for page in "$scratch"/deb/usr/share/man/man1/*.1.gz; do
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" \
        2>"$scratch/man.err" >/dev/null
    if [[ -s "$scratch/man.err" ]]; then
        cat "$scratch/man.err" >&2
        exit 1
    fi
    gzip -dc "$page" | grep -q '^\.TH [A-Z]* 1 .*"talverin-tools '"$version"'"'
    gzip -dc "$page" | grep -q '^\.SH SYNOPSIS$'
    for place in /usr/share/doc/talverin-tools/examples/ /usr/share/doc/talverin-tools/README.md.gz; do
        gzip -dc "$page" | grep -qF "$place" ||
            { echo "$(basename "$page") does not name $place" >&2; exit 1; }
    done
    if gzip -dc "$page" | grep -qiF -e 'LOCALAPPDATA' -e 'README.txt' -e 'zip archive'; then
        echo "$(basename "$page") names a place of the Windows packages" >&2
        exit 1
    fi
done

echo "-- The Debian package holds the programs, their manual pages, the README, the changelog and the sample files"
for file in "${linux_installed_files[@]}"; do
    test -f "$scratch/deb/usr/$file" || { echo "no /usr/$file in $deb" >&2; exit 1; }
done
gzip -dc "$scratch/deb/usr/share/doc/talverin-tools/README.md.gz" | cmp - README.md
gzip -dc "$scratch/deb/usr/share/doc/talverin-tools/changelog.gz" >"$scratch/changelog"
head -n 1 "$scratch/changelog" | grep -qx "talverin-tools ($version) unstable; urgency=medium"

echo "-- The Debian package's norite, unpacked, converts its own sample file"
mkdir "$scratch/linux"
cp "$scratch/deb/usr/share/doc/talverin-tools/examples/block1.grc" "$scratch/linux/Grube_Süd.grc"
(cd "$scratch/linux" && "$scratch/deb/usr/bin/norite" -t 0 13255 0 Grube_Süd) | tee "$scratch/linux.out"
printf '\n- translating events (0,13255,0) NUE\n- reading the Grube_Süd.grc file\n- writing the Grube_Süd.pts file\n- done\n\n' |
    cmp - "$scratch/linux.out"
"$scratch/deb/usr/bin/norite" --version | grep -qx "norite (TALVERIN input tools) $version"

echo "-- The arm64 package holds the same files; under qemu-aarch64 its programs convert the"
echo "   sample files as the amd64 ones do"
dpkg -x "$arm64_deb" "$scratch/deb-arm64"
for file in "${linux_installed_files[@]}"; do
    test -f "$scratch/deb-arm64/usr/$file" || { echo "no /usr/$file in $arm64_deb" >&2; exit 1; }
done
mkdir "$scratch/qemu"
for program in norite dacite gneiss restart; do
    printf '#!/bin/sh\nexec qemu-aarch64 -L /usr/aarch64-linux-gnu %q "$@"\n' \
        "$scratch/deb-arm64/usr/bin/$program" >"$scratch/qemu/$program"
    chmod +x "$scratch/qemu/$program"
done
# run_examples FOLDER OUTPUT: examples/run_examples.cmake with the programs in FOLDER.
run_examples() {
    cmake -DNORITE="$1/norite" -DDACITE="$1/dacite" -DGNEISS="$1/gneiss" -DRESTART="$1/restart" \
        -DEXAMPLES="$scratch/deb/usr/share/doc/talverin-tools/examples" -DWORK="$scratch/examples-run" \
        -P examples/run_examples.cmake >"$2" 2>&1 || { cat "$2" >&2; return 1; }
}
run_examples "$scratch/deb/usr/bin" "$scratch/examples-amd64.out"
run_examples "$scratch/qemu" "$scratch/examples-arm64.out"
cat "$scratch/examples-arm64.out"
cmp "$scratch/examples-amd64.out" "$scratch/examples-arm64.out" ||
    { echo "the arm64 programs convert the sample files otherwise than the amd64 ones" >&2; exit 1; }
"$scratch/qemu/norite" --version | grep -qx "norite (TALVERIN input tools) $version"

echo "-- The zip holds the programs, the guides as text, the notes, the copyright and the examples"
unzip -q "$zip" -d "$scratch/zip"
top=$scratch/zip/talverin-tools-$version-windows-x86_64
for file in "${windows_installed_files[@]}"; do
    test -f "$top/$file" || { echo "no $file in $zip" >&2; exit 1; }
done
for text in "$top"/*.txt "$top"/docs/*.txt; do
    if grep -q $'[^\r]$' "$text"; then
        echo "${text#"$top"/} in $zip has a line without CR LF" >&2
        exit 1
    fi
done
for guide in "$top"/docs/*.txt; do
    for place in "examples\\" README.txt; do
        grep -qF "$place" "$guide" || { echo "${guide#"$top"/} does not name $place" >&2; exit 1; }
    done
    if grep -qF -e '/usr/share' -e 'zless' "$guide"; then
        echo "${guide#"$top"/} names a place of the Debian package" >&2
        exit 1
    fi
done
# Neither package carries the changelog's "## [Unreleased]" section (cmake/changelog.cmake).
if grep -q '^## \[Unreleased\]' "$top/CHANGELOG.txt" ||
    grep -q '^talverin-tools (Unreleased)' "$scratch/changelog"; then
    echo "a package carries the changelog's Unreleased section" >&2
    exit 1
fi
# Every file that the note for Windows users names is in the archive.
while read -r name; do
    test -f "$top/${name//\\//}" || { echo "WINDOWS.txt names $name, which is not in $zip" >&2; exit 1; }
done < <(grep -oE '(bin|docs|examples)\\[A-Za-z0-9_.-]+\.(exe|txt|grc|spa|rdb|res)' "$top/WINDOWS.txt" | sort -u)

echo "the packages of $folder are complete"
