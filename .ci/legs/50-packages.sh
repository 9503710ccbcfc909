# The packages that the Windows leg built: lintian finds nothing in the Debian package, its manual
# pages pass man's warnings and name where it puts the README and the sample files, which it holds;
# the zip holds the guides with links that resolve inside it, and a second build of the same
# commit, in another folder and later, gives byte-identical packages (the Debian package, the zip
# and the Windows installer).
# Sourced by .ci/run after the Windows leg.
ensure_packages cmake ninja-build g++ git go-md2man groff-base man-db lintian zip unzip \
    g++-mingw-w64-x86-64-posix msitools wixl faketime

deb=$(echo build/release/talverin-tools_*_amd64.deb)
zip=$(echo build/windows/talverin-tools-*-windows-x86_64.zip)
msi=${zip%.zip}.msi
packages_scratch=$(mktemp -d)

echo "-- lintian on the Debian package: no error, no warning"
lintian --tag-display-limit 0 "$deb" 2>&1 | tee "$packages_scratch/lintian.out"
if grep -q '^[EW]: ' "$packages_scratch/lintian.out"; then
    echo "lintian reports errors or warnings on $deb" >&2
    exit 1
fi

echo "-- The manual pages in the Debian package pass man's warnings, as lintian runs it"
dpkg -x "$deb" "$packages_scratch/deb"
for page in "$packages_scratch"/deb/usr/share/man/man1/*.1.gz; do
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" \
        2>"$packages_scratch/man.err" >/dev/null
    if [[ -s "$packages_scratch/man.err" ]]; then
        cat "$packages_scratch/man.err" >&2
        exit 1
    fi
    gzip -dc "$page" | grep -q '^\.SH SYNOPSIS$'
    gzip -dc "$page" | grep -q '/usr/share/doc/talverin-tools/examples/' ||
        { echo "$(basename "$page") does not name the examples' folder" >&2; exit 1; }
done

echo "-- The Debian package holds the README and the sample files that its manual pages name"
for file in README.md.gz examples/{block1.grc,sample.spa,sample.rdb,solved.res}; do
    test -f "$packages_scratch/deb/usr/share/doc/talverin-tools/$file" ||
        { echo "no /usr/share/doc/talverin-tools/$file in $deb" >&2; exit 1; }
done
gzip -dc "$packages_scratch/deb/usr/share/doc/talverin-tools/README.md.gz" | cmp - README.md

echo "-- The zip holds the guides, the note for Windows users and the copyright file"
unzip -q "$zip" -d "$packages_scratch/zip"
top=$(echo "$packages_scratch"/zip/talverin-tools-*-windows-x86_64)
for file in README.md WINDOWS.txt copyright.txt docs/{norite,dacite,gneiss,restart}.md; do
    test -f "$top/$file" || { echo "no $file in $zip" >&2; exit 1; }
done
for text in WINDOWS.txt copyright.txt; do
    if grep -q $'[^\r]$' "$top/$text"; then
        echo "$text in $zip has a line without CR LF" >&2
        exit 1
    fi
done
# Every relative link of the guides and the README names a file that the archive holds.
for guide in "$top"/README.md "$top"/docs/*.md; do
    while read -r link; do
        test -f "$(dirname "$guide")/$link" ||
            { echo "${guide#"$top"/} links to $link, which is not in $zip" >&2; exit 1; }
    done < <(grep -o '](\([^)#:]*\)\(#[^)]*\)\?)' "$guide" | sed 's/^](\([^)#]*\).*/\1/')
done

echo "-- A second build of the same commit, in another folder and later, gives the same packages"
if [[ -n "$(git status --porcelain)" ]]; then
    echo "the working tree has changes that a clone would not have: commit them first" >&2
    exit 1
fi
for build in build/release build/windows; do
    if ! grep -qx "set(ENV{SOURCE_DATE_EPOCH} $(git log -1 --format=%ct))" "$build/CPackSettings.cmake"; then
        echo "the packages in $build are of another commit: run the Windows leg first" >&2
        exit 1
    fi
done
second="$packages_scratch/second-build/talverin-tools"
git clone -q . "$second"
(
    cd "$second" || exit 1
    cmake --workflow --preset deb --fresh >/dev/null
    # The programs, their archive and installer, without the tests under Wine that the first
    # build ran.
    cmake --preset windows --fresh -DBUILD_TESTING=OFF >/dev/null
    cmake --build --preset windows >/dev/null
    cpack --preset windows >/dev/null
)
cmp "$deb" "$second/$deb" || {
    for build in . "$second"; do ar tv "$build/$deb"; dpkg-deb -c "$build/$deb"; done
    exit 1
}
cmp "$zip" "$second/$zip" || {
    for build in . "$second"; do unzip -Z -v "$build/$zip"; done
    exit 1
}
cmp "$msi" "$second/$msi" || {
    for build in first second; do
        [[ $build == first ]] && from=. || from=$second
        msiinfo suminfo "$from/$msi"
        mkdir "$packages_scratch/msi-$build"
        msidump -t -s -d "$packages_scratch/msi-$build" "$from/$msi"
    done
    diff -r "$packages_scratch/msi-first" "$packages_scratch/msi-second"
    exit 1
}
echo "both builds gave the same $deb, $zip and $msi"
rm -rf "$packages_scratch"
