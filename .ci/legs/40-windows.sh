#!/usr/bin/env bash
# The Windows build: the programs and tests cross-built with MinGW-w64, every test run under Wine
# (the version resources of the programs among them), the zip archive and the installer built, and
# a program run from the unpacked archive, its output compared with the Linux program's.
# shellcheck source=SCRIPTDIR/../lib.sh
source "$(dirname "$0")/../lib.sh"
ensure_packages cmake ninja-build g++ googletest dpkg-dev g++-mingw-w64-x86-64-posix wine wine64 \
    zip msitools wixl faketime go-md2man groff-base

windows_build=build/windows
use_wine_prefix "$PWD/$windows_build/wine-prefix"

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

echo "-- Install right after the Windows workflow"
check_install "$windows_build" "${windows_installed_files[@]}"

scratch=$(mktemp -d)
on_exit rm -rf "$scratch"
cp examples/block1.grc "$scratch/Grube_Süd.grc"

echo "-- The Linux norite (release preset) converts the sample"
cmake --preset release >/dev/null
cmake --build --preset release --target norite >/dev/null
mkdir "$scratch/linux" && cp "$scratch/Grube_Süd.grc" "$scratch/linux/"
(cd "$scratch/linux" && "$OLDPWD/build/release/converters/norite/norite" -t 0 13255 0 Grube_Süd) |
    tee "$scratch/linux.out"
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
