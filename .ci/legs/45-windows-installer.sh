# The Windows installer (the MSI that the Windows leg built beside the zip) under Wine, in a fresh
# prefix: a silent install for one user, the programs found through the user's PATH by a new
# Command Prompt, a conversion, a silent uninstall, and after it neither the files nor the PATH
# entry left, the rest of the user's PATH as it was. Three users: one without a PATH of their own
# (as in a new Wine prefix), one with their own PATH, and one who adds an entry of their own after
# installing. Sourced by .ci/run after the Windows leg; it builds nothing.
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
product_code=$(msiinfo export "$installer" Property | tr -d '\r' |
    awk -F'\t' '$1 == "ProductCode" { print $2 }')
installer_name=$(basename "$installer")

# The files of the zip archive: the installer installs the same, byte for byte.
unzip -q "${installer%.msi}.zip" -d "$installer_scratch/zip"
zip_top=$(echo "$installer_scratch"/zip/talverin-tools-*-windows-x86_64)

# silent_install: installs as the documented command does, and checks what it installed.
silent_install() {
    echo "msiexec /i $installer_name /qn"
    (cd "$(dirname "$installer")" && wine msiexec /i "$installer_name" /qn </dev/null)
    diff -r "$zip_top" "$install_folder"
    wine_text uninstaller --list | grep -qx "$product_code|||TALVERIN input tools" ||
        { echo "the installer is not in the list of installed programs" >&2; exit 1; }
    echo "installed the files of the zip archive in $install_folder_windows, listed as installed"
}

# silent_uninstall ARGUMENT: uninstalls by the installer's name or its product code, and checks
# that nothing of it is left.
silent_uninstall() {
    echo "msiexec /x $1 /qn"
    (cd "$(dirname "$installer")" && wine msiexec /x "$1" /qn </dev/null)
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
silent_install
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

silent_uninstall "$installer_name"
path_after=$(user_path)
echo "user's PATH after uninstall:  $path_after"
expect "PATH after uninstall" "$path_before" "$path_after"

echo "-- A user with a PATH of their own, uninstalled by product code"
set_user_path REG_EXPAND_SZ 'C:\Tools\survey;%USERPROFILE%\bin;D:\Mine Models\scripts'
path_before=$(user_path)
echo "user's PATH before install:   $path_before"
silent_install
path_installed=$(user_path)
echo "user's PATH after install:    $path_installed"
expect "PATH after install" "${path_before%% *} $bin_entry;${path_before#* }" "$path_installed"
silent_uninstall "$product_code"
path_after=$(user_path)
echo "user's PATH after uninstall:  $path_after"
expect "PATH after uninstall" "$path_before" "$path_after"

echo "-- A user who adds entries to PATH after installing, before and after the installer's"
silent_install
path_installed=$(user_path)
set_user_path REG_EXPAND_SZ "C:\\First;${path_installed#REG_EXPAND_SZ };C:\\Last"
echo "user's PATH with the entries: $(user_path)"
silent_uninstall "$installer_name"
path_after=$(user_path)
echo "user's PATH after uninstall:  $path_after"
expect "PATH after uninstall" "REG_EXPAND_SZ C:\\First;${path_before#REG_EXPAND_SZ };C:\\Last" \
    "$path_after"

rm -rf "$installer_scratch"
wineserver -k
