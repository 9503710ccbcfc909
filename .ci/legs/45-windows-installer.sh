# The Windows installer (the MSI that the Windows leg built beside the zip) under Wine, in a fresh
# prefix: a silent install for one user, the programs found through the user's PATH by a new
# Command Prompt, a conversion, a silent uninstall, and after it neither the files nor the PATH
# entry left, the rest of the user's PATH as it was. Three users: one without a PATH of their own
# (as in a new Wine prefix), one with their own PATH, and one who adds entries of their own after
# installing; and a newer version installed over this one. Sourced by .ci/run after the Windows
# leg: it tests the installer that leg built, and builds nothing but the newer version's package.
#
# Wine, always an administrator, lists per-user installations under HKLM; the list of installed
# programs is read here as Wine's own uninstaller shows it.
ensure_packages wine wine64 msitools unzip

installer=$(echo "$PWD"/build/windows/talverin-tools-*-windows-x86_64.msi)
if [[ ! -f "$installer" ]]; then
    echo "no installer in build/windows: run the Windows leg first" >&2
    exit 1
fi
installer_scratch=$(mktemp -d)
export WINEPREFIX="$PWD/build/windows/installer-prefix" WINEDEBUG=-all
# No Mono or Gecko: the installer needs neither, and Wine would offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"

echo "-- A fresh Wine prefix"
wineboot -i >/dev/null 2>&1
wineserver -w

# wine_text COMMAND...: what a Windows command prints, without its CR.
wine_text() {
    wine "$@" </dev/null | tr -d '\r'
}

# user_path: the user's own PATH (HKCU\Environment) as its type and value, or "(none)".
user_path() {
    wine_text reg query 'HKCU\Environment' /v PATH 2>/dev/null |
        sed -n 's/^ *PATH *\(REG_[A-Z_]*\) *\(.*\)$/\1 \2/p' | grep . || echo "(none)"
}

# set_user_path TYPE VALUE: sets the user's own PATH, as a user does through the settings.
set_user_path() {
    wine reg add 'HKCU\Environment' /v PATH /t "$1" /d "$2" /f >/dev/null
}

# expect WHAT EXPECTED ACTUAL: fails unless ACTUAL is EXPECTED.
expect() {
    if [[ "$3" != "$2" ]]; then
        printf '%s: expected\n  %s\nbut got\n  %s\n' "$1" "$2" "$3" >&2
        exit 1
    fi
}

install_folder_windows="$(wine_text cmd /c echo '%LOCALAPPDATA%')\\Programs\\TALVERIN input tools"
install_folder=$(wine_text winepath -u "$install_folder_windows")
install_folder=${install_folder%/}
bin_entry="$install_folder_windows\\bin\\"

# product_code MSI: the installer's product code.
product_code() {
    msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductCode" { print $2 }'
}

# The files of the zip archive: the installer installs the same, byte for byte.
unzip -q "${installer%.msi}.zip" -d "$installer_scratch/zip"
zip_top=$(echo "$installer_scratch"/zip/talverin-tools-*-windows-x86_64)

# msiexec_silent FOLDER ARGUMENT...: runs msiexec in a Command Prompt in FOLDER, as
# docs/WINDOWS.txt shows; fails unless msiexec ends with status 0.
msiexec_silent() {
    local folder=$1
    shift
    echo "start /wait msiexec $*"
    (cd "$folder" && wine cmd /c start /wait msiexec "$@" </dev/null)
}

# expect_no_norite: fails if a new Command Prompt finds norite.
expect_no_norite() {
    if (cd "$installer_scratch" && wine cmd /c norite --version </dev/null >/dev/null 2>&1); then
        echo "a new Command Prompt finds norite without the installer" >&2
        exit 1
    fi
}

# silent_install MSI [ZIP_FOLDER]: installs silently, and checks that it installed the files of
# the zip archive (unpacked in ZIP_FOLDER) and that it is the one version in the list of
# installed programs.
silent_install() {
    msiexec_silent "$(dirname "$1")" /i "$(basename "$1")" /qn
    diff -r "${2:-$zip_top}" "$install_folder"
    expect "the installed programs" "$(product_code "$1")|||TALVERIN input tools" \
        "$(wine_text uninstaller --list | grep TALVERIN)"
    echo "installed the files of the zip archive in $install_folder_windows, listed as installed"
}

# silent_uninstall MSI|PRODUCT_CODE: uninstalls by the installer's name or its product code, and
# checks that nothing of it is left.
silent_uninstall() {
    if [[ -f "$1" ]]; then
        msiexec_silent "$(dirname "$1")" /x "$(basename "$1")" /qn
    else
        msiexec_silent "$installer_scratch" /x "$1" /qn
    fi
    if [[ -e "$install_folder" ]]; then
        find "$install_folder" >&2
        echo "uninstalling left the files above" >&2
        exit 1
    fi
    if wine_text reg query 'HKCU\Software\TALVERIN input tools' >/dev/null 2>&1; then
        echo "uninstalling left HKCU\\Software\\TALVERIN input tools" >&2
        exit 1
    fi
    if wine_text uninstaller --list | grep -q 'TALVERIN'; then
        echo "uninstalling left the entry in the list of installed programs" >&2
        exit 1
    fi
    echo "uninstalled: no file, no registry key, no entry in the list of installed programs left"
}

echo "-- A user without a PATH of their own"
path_before=$(user_path)
echo "user's PATH before install:   $path_before"
expect_no_norite
silent_install "$installer"
path_installed=$(user_path)
echo "user's PATH after install:    $path_installed"
# Wine writes the entry with the ";" that would separate it from the rest, though there is none.
expect "PATH after install" "REG_SZ $bin_entry" "${path_installed%;}"

echo "A new Command Prompt finds the programs through PATH, in any folder:"
cp examples/block1.grc "$installer_scratch/"
version=$(cd "$installer_scratch" && wine_text cmd /c norite --version)
printf '%s\n' "$version"
grep -qx 'norite (TALVERIN input tools) [0-9.]*' <<<"$version"
(cd "$installer_scratch" && wine_text cmd /c norite -t 0 13255 0 block1) |
    tee "$installer_scratch/windows.out"
mkdir "$installer_scratch/linux" && cp examples/block1.grc "$installer_scratch/linux/"
linux_norite="$PWD/build/release/converters/norite/norite"
(cd "$installer_scratch/linux" && "$linux_norite" -t 0 13255 0 block1) \
    >"$installer_scratch/linux.out"
cmp "$installer_scratch/linux.out" "$installer_scratch/windows.out"
sed 's/$/\r/' "$installer_scratch/linux/block1.pts" | cmp - "$installer_scratch/block1.pts"
echo "the installed norite wrote the same points as the Linux one, with CR LF line ends"

silent_uninstall "$installer"
path_after=$(user_path)
echo "user's PATH after uninstall:  $path_after"
expect "PATH after uninstall" "$path_before" "$path_after"
expect_no_norite
echo "a new Command Prompt no longer finds norite"

echo "-- A user with a PATH of their own, uninstalled by product code"
set_user_path REG_EXPAND_SZ 'C:\Tools\survey;%USERPROFILE%\bin;D:\Mine Models\scripts'
path_before=$(user_path)
echo "user's PATH before install:   $path_before"
silent_install "$installer"
path_installed=$(user_path)
echo "user's PATH after install:    $path_installed"
expect "PATH after install" "${path_before%% *} $bin_entry;${path_before#* }" "$path_installed"
silent_uninstall "$(product_code "$installer")"
path_after=$(user_path)
echo "user's PATH after uninstall:  $path_after"
expect "PATH after uninstall" "$path_before" "$path_after"

echo "-- A user who adds entries to PATH after installing, before and after the installer's"
silent_install "$installer"
path_installed=$(user_path)
set_user_path REG_EXPAND_SZ "C:\\First;${path_installed#REG_EXPAND_SZ };C:\\Last"
echo "user's PATH with the entries: $(user_path)"
silent_uninstall "$installer"
path_after=$(user_path)
echo "user's PATH after uninstall:  $path_after"
expect "PATH after uninstall" "REG_EXPAND_SZ C:\\First;${path_before#REG_EXPAND_SZ };C:\\Last" \
    "$path_after"

echo "-- A newer version installed over this one replaces it, with one PATH entry"
# The same files as a later version 9.9.9, made with this build's packaging.
cpack --config build/windows/CPackConfig.cmake -D CPACK_PACKAGE_VERSION=9.9.9 \
    -B "$installer_scratch/newer-build" >/dev/null
newer="$installer_scratch/newer/talverin-tools-9.9.9-windows-x86_64.msi"
mkdir "$installer_scratch/newer"
cp "$installer_scratch"/newer-build/talverin-tools-*-windows-x86_64.msi "$newer"
unzip -q "$installer_scratch"/newer-build/talverin-tools-*-windows-x86_64.zip \
    -d "$installer_scratch/newer-zip"
path_before=$(user_path)
echo "user's PATH before install:   $path_before"
silent_install "$installer"
silent_install "$newer" "$(echo "$installer_scratch"/newer-zip/talverin-tools-*-windows-x86_64)"
path_installed=$(user_path)
echo "user's PATH after the newer:  $path_installed"
expect "PATH after install" "${path_before%% *} $bin_entry;${path_before#* }" "$path_installed"
silent_uninstall "$newer"
path_after=$(user_path)
echo "user's PATH after uninstall:  $path_after"
expect "PATH after uninstall" "$path_before" "$path_after"

rm -rf "$installer_scratch"
wineserver -k
