# The Windows build: the programs and tests cross-built with MinGW-w64, every test run under Wine,
# the packages built (the zip archive and the installer for Windows, the Debian package), and a
# program run from each unpacked archive. Sourced by .ci/run after the native leg; the installer's
# own leg follows.
ensure_packages cmake ninja-build googletest dpkg-dev g++-mingw-w64-x86-64-posix wine wine64 zip \
    msitools wixl faketime go-md2man groff-base

windows_build=build/windows
export WINEPREFIX="$PWD/$windows_build/wine-prefix" WINEDEBUG=-all

echo "-- Windows: configure (MinGW-w64 toolchain, Wine prefix in the build tree)"
cmake --preset windows --fresh

echo "-- Windows: build, every test under Wine but the exhaustive proof, zip archive and installer"
cmake --workflow --preset windows

echo "-- Windows: the programs import system DLLs only"
for program in "$windows_build"/converters/{norite,dacite,gneiss}/*.exe "$windows_build"/restart/*.exe; do
    imports=$(x86_64-w64-mingw32-objdump -p "$program" | awk '/DLL Name:/ { print $3 }' | sort | tr '\n' ' ')
    echo "$program: $imports"
    if [[ "$imports" != "KERNEL32.dll msvcrt.dll " ]]; then
        echo "unexpected imports in $program" >&2
        exit 1
    fi
done

echo "-- Debian package"
cmake --workflow --preset deb --fresh

scratch=$(mktemp -d)

echo "-- Install right after the Windows and the Debian package workflows"
check_install "$windows_build" bin/{norite,dacite,gneiss,restart}.exe README.md WINDOWS.txt \
    copyright.txt docs/{norite,dacite,gneiss,restart}.md
check_install build/release bin/{norite,dacite,gneiss,restart} \
    share/man/man1/{norite,dacite,gneiss,restart}.1.gz share/doc/talverin-tools/{copyright,changelog.gz}

cp examples/block1.grc "$scratch/Grube_Süd.grc"

echo "-- The Debian package, unpacked, converts the sample"
dpkg -x build/release/talverin-tools_*_amd64.deb "$scratch/deb"
for page in norite dacite gneiss restart; do
    gzip -dc "$scratch/deb/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH ${page^^} 1 "
done
mkdir "$scratch/linux" && cp "$scratch/Grube_Süd.grc" "$scratch/linux/"
(cd "$scratch/linux" && "$scratch/deb/usr/bin/norite" -t 0 13255 0 Grube_Süd) | tee "$scratch/linux.out"
printf '\n- translating events (0,13255,0) NUE\n- reading the Grube_Süd.grc file\n- writing the Grube_Süd.pts file\n- done\n\n' |
    cmp - "$scratch/linux.out"

echo "-- The zip archive, unpacked, converts the sample under Wine, with CR LF line ends"
archive=$(echo "$PWD/$windows_build"/talverin-tools-*-windows-x86_64.zip)
(cd "$scratch" && cmake -E tar xf "$archive")
mkdir "$scratch/windows" && cp "$scratch/Grube_Süd.grc" "$scratch/windows/"
(cd "$scratch/windows" && wine "$scratch"/talverin-tools-*-windows-x86_64/bin/norite.exe -t 0 13255 0 Grube_Süd) >"$scratch/windows.out"
sed 's/$/\r/' "$scratch/linux.out" | cmp - "$scratch/windows.out"
sed 's/$/\r/' "$scratch/linux/Grube_Süd.pts" | cmp - "$scratch/windows/Grube_Süd.pts"
echo "the Windows program wrote the same points as the Linux one, with CR LF line ends"

echo "-- In a console window (a terminal that Wine turns into one), names beyond ASCII show as typed"
# Started from cmd, which shares its console, as from a Command Prompt: no Enter is asked for at the
# end (that is tested by console_window_waits_for_enter).
(cd "$scratch/windows" && script -qc "wine cmd /c $scratch/talverin-tools-*-windows-x86_64/bin/norite.exe Grube_Süd console" /dev/null) </dev/null |
    sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g' | tee "$scratch/console.out"
grep -q 'Grube_Süd\.grc' "$scratch/console.out"

rm -rf "$scratch"
wineserver -k
