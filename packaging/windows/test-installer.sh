#!/usr/bin/env bash
# The Windows installer of a release folder under Wine, in a fresh prefix: a silent install for one
# user; the files of the zip archive installed, the examples and the text guides among them; the
# Start-menu folder and the Send To entries, their targets and arguments read back from the
# shortcuts; the version resource of each installed program; the programs found through the user's
# PATH by a new Command Prompt and by the "TALVERIN tools command prompt"; a conversion, and one
# started as each Send To entry starts it (files in two folders, extensions in either letter case,
# each points file beside its input); dacite --each *.spa over S4.SPA and s5.spa; norite /?; a
# silent uninstall, and after it neither the files nor the shortcuts nor the PATH entry left, the
# rest of the user's PATH as it was, the user's Send To folder and their own entries in it kept.
# The programs' versions in the installer's File table; the installer refusing Windows 7 and
# Windows 10 before version 1903. Three users: one without a PATH of their own (as in a new Wine
# prefix), one with their own PATH, and one who adds entries of their own after installing; an
# upgrade from the first release, 1.0.0, whose installer is built from its commit; and an install
# with the full user interface, as a double-click starts it, on a virtual display, which ends with
# the note for Windows users in Notepad (a silent install opens nothing).
#
#   packaging/windows/test-installer.sh [RELEASE_BUILD]
#
# RELEASE_BUILD is the release-packages build (build/release-packages unless given), which holds
# the release folder and the Linux build whose norite the installed one is compared with.
# The first release's installer is built once in RELEASE_BUILD/first-release, from its commit (the
# checkout must hold it), as its release folder built it. Needs wine, wine64, msitools, unzip,
# python3, binutils-mingw-w64-x86-64 (windres and the Windows build's compiler), xvfb and procps
# (pgrep); .ci/legs/45-windows-installer.sh installs them.
#
# Wine, always an administrator, lists per-user installations under HKLM; the list of installed
# programs is read here as Wine's own uninstaller shows it.
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=SCRIPTDIR/../release-facts.sh
source packaging/release-facts.sh
release_build=$(realpath "${1:-build/release-packages}")
version=$(release_version)
release=$release_build/talverin-tools-$version
installer=$release/talverin-tools-$version-windows-x86_64.msi
linux_norite=$release_build/deb/converters/norite/norite
for file in "$installer" "$linux_norite"; do
    if [[ ! -f "$file" ]]; then
        echo "no $file: make the release folder first (cmake --workflow --preset release-packages)" >&2
        exit 1
    fi
done
export WINEPREFIX="$release_build/installer-prefix" WINEDEBUG=-all
# No Mono or Gecko: the installer needs neither, and Wine would offer to download them. No menu
# builder: it would write the Start-menu entries and the prefix's file types as .desktop and .menu
# files into the home folder.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
installer_scratch=$(mktemp -d)
xvfb=
# On failure as on success: no Wine server of the prefix, no virtual display, no scratch folder left.
clean_up() {
    wineserver -k 2>/dev/null || true
    if [[ -n "$xvfb" ]]; then
        kill "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$installer_scratch"
}
trap clean_up EXIT
rm -rf "$WINEPREFIX"

# The first release's installer, which the upgrade starts from: the sources of its commit built as
# its release folder built them (cmake/make_release_folder.cmake: the windows preset without tests,
# then cpack), with its commit's time.
first_release_commit=4092c0cab6390270563faa26765d4a9b786c5f55
first_release=$release_build/first-release
first_release_packages=$first_release/build/packages
first_release_installer=$first_release_packages/talverin-tools-1.0.0-windows-x86_64.msi
# A clone without the whole history (git clone --depth) lacks that commit: the upgrade from it is
# then left out, and said so, rather than failing the rest.
if ! git cat-file -e "$first_release_commit^{commit}" 2>/dev/null; then
    echo "NOTE: commit ${first_release_commit:0:7} (1.0.0) is not in this clone (a shallow one?):" \
        "the upgrade from the first release is not tested; git fetch --unshallow brings it"
    first_release_installer=
elif [[ ! -f "$first_release_installer" ]]; then
    echo "-- The first release's installer, built from its commit ${first_release_commit:0:7}"
    rm -rf "$first_release"
    mkdir -p "$first_release/source"
    git archive "$first_release_commit" | tar -x -C "$first_release/source"
    first_release_time=$(git log -1 --format=%ct "$first_release_commit")
    if ! (cd "$first_release/source" && export SOURCE_DATE_EPOCH=$first_release_time &&
        cmake --preset windows -B ../build -DBUILD_TESTING=OFF && cmake --build ../build &&
        cpack --config ../build/CPackConfig.cmake -B ../build/packages) >"$first_release/build.log" 2>&1
    then
        tail -n 30 "$first_release/build.log" >&2
        echo "the first release's installer did not build (the whole log: $first_release/build.log)" >&2
        exit 1
    fi
fi

echo "-- A fresh Wine prefix, as Windows 10 version 1903"
wineboot -i >/dev/null 2>&1
wineserver -w
# Wine's prefixes show Windows 7 unless told; its "win10" is build 18362, the oldest the installer
# accepts.
wine winecfg -v win10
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
app_data_windows=$(wine_text cmd /c echo '%APPDATA%')
start_menu_windows="$app_data_windows\\Microsoft\\Windows\\Start Menu\\Programs\\TALVERIN input tools"
start_menu=$(wine_text winepath -u "$start_menu_windows")
start_menu=${start_menu%/}
send_to=$(wine_text winepath -u "$app_data_windows\\Microsoft\\Windows\\SendTo")
send_to=${send_to%/}
documents_windows="$(wine_text cmd /c echo '%USERPROFILE%')\\Documents\\"

# shortcut LNK: what the shortcut starts, "target|arguments|working folder", read from the file.
shortcut() {
    python3 packaging/windows/read_shortcut.py "$1" | sed 's/^[a-z ]*: //' | paste -sd '|'
}

# installed_shortcuts: each of the installer's shortcuts, "folder/name.lnk|target|arguments|working
# folder", in name order: the Start-menu folder's and the Send To entries.
installed_shortcuts() {
    local link
    for link in "$start_menu"/*.lnk "$send_to"/TALVERIN*.lnk; do
        [[ -e "$link" ]] || continue
        printf '%s|%s\n' "$(basename "$(dirname "$link")")/$(basename "$link")" "$(shortcut "$link")"
    done | sort
}

# The shortcuts as the installer makes them. The command prompt's line is checked apart: its
# target is cmd.exe, and what it runs is tried in check_command_prompt.
expected_shortcuts=$(sort <<EOF_SHORTCUTS
SendTo/TALVERIN points from MP250 files.lnk|$install_folder_windows\\bin\\norite.exe|--each --report|$documents_windows
SendTo/TALVERIN points from SPA files.lnk|$install_folder_windows\\bin\\dacite.exe|--each --report|$documents_windows
SendTo/TALVERIN points from RDB files.lnk|$install_folder_windows\\bin\\gneiss.exe|--each --report|$documents_windows
TALVERIN input tools/Examples.lnk|$install_folder_windows\\examples\\||
TALVERIN input tools/Read me first (Windows).lnk|$install_folder_windows\\WINDOWS.txt||
TALVERIN input tools/TALVERIN tools command prompt.lnk|cmd.exe|/k "set "PATH=$bin_entry;%PATH%" & ...|$documents_windows
TALVERIN input tools/dacite guide (SPA files).lnk|$install_folder_windows\\docs\\dacite.txt||
TALVERIN input tools/gneiss guide (RDB files).lnk|$install_folder_windows\\docs\\gneiss.txt||
TALVERIN input tools/norite guide (MP250 files).lnk|$install_folder_windows\\docs\\norite.txt||
TALVERIN input tools/restart guide (results files).lnk|$install_folder_windows\\docs\\restart.txt||
EOF_SHORTCUTS
)

# check_shortcuts: fails unless the Start-menu folder and the Send To entries are as expected.
check_shortcuts() {
    local found
    # The command prompt: its target is the system's cmd.exe, its line begins by setting PATH.
    found=$(installed_shortcuts | sed -E 's/^([^|]*command prompt\.lnk)\|[^|]*\\cmd\.exe\|(\/k "set "PATH=[^"]*") & [^|]*\|/\1|cmd.exe|\2 \& ...|/I')
    expect "the shortcuts" "$expected_shortcuts" "$found"
    printf '%s\n' "$found"
    echo "the Start-menu folder and the three Send To entries are there, with their targets"
}

# The user's Send To folder is empty in a new prefix, and uninstalling must keep it; later the user
# has entries of their own there, which uninstalling must keep too.
mkdir -p "$send_to"
send_to_own_entries=()

# add_own_send_to_entries: the user's own entries in Send To, as Windows has them (and a desktop.ini).
add_own_send_to_entries() {
    send_to_own_entries=(desktop.ini "Desktop (create shortcut).DeskLink")
    printf '[.ShellClassInfo]\r\n' >"$send_to/desktop.ini"
    : >"$send_to/Desktop (create shortcut).DeskLink"
}

# check_no_shortcuts: fails if uninstalling left a shortcut, or removed the user's Send To folder
# or an entry of the user's own in it.
check_no_shortcuts() {
    local entry
    expect "the shortcuts after uninstalling" "" "$(installed_shortcuts)"
    if [[ -e "$start_menu" ]]; then
        echo "uninstalling left the Start-menu folder $start_menu_windows" >&2
        exit 1
    fi
    if [[ ! -d "$send_to" ]]; then
        echo "uninstalling removed the user's Send To folder" >&2
        exit 1
    fi
    for entry in "${send_to_own_entries[@]}"; do
        if [[ ! -f "$send_to/$entry" ]]; then
            echo "uninstalling removed the user's own Send To entry $entry" >&2
            exit 1
        fi
    done
}

# check_command_prompt: runs what the "TALVERIN tools command prompt" runs, in its working folder,
# with /c for its /k and a norite --version after it, from a PATH that does not hold the programs:
# it must find norite, in the Documents folder. (The batch file stays in the scratch folder: Wine's
# Documents folder may be the Unix home folder.)
check_command_prompt() {
    local fields line folder
    fields=$(shortcut "$start_menu/TALVERIN tools command prompt.lnk")
    line=$(cut -d '|' -f 2 <<<"$fields")
    folder=$(cut -d '|' -f 3 <<<"$fields")
    printf '@echo off\r\nset PATH=C:\\windows\\system32;C:\\windows\r\ncd /d "%s"\r\ncmd /c %s\r\n' \
        "$folder" "$(sed 's/^\/k "\(.*\)"$/"\1 \& norite --version \& cd"/' <<<"$line")" \
        >"$installer_scratch/shortcut-line.cmd"
    (cd "$installer_scratch" && wine_text cmd /c shortcut-line.cmd) | tee "$installer_scratch/prompt.out"
    grep -qx "norite (TALVERIN input tools) $version" "$installer_scratch/prompt.out"
    grep -qxF "${documents_windows%\\}" "$installer_scratch/prompt.out"
    echo "the command prompt opens in the Documents folder and finds norite"
}

# check_send_to_run ENTRY PROGRAM EXAMPLE INPUT...: starts the target of the Send To entry ENTRY as
# Explorer does, in the entry's working folder, with the entry's arguments and the full paths of the
# INPUTs (copies of the installed EXAMPLE, under the scratch folder's send-to/) after them; each
# points file must be written beside its input, the same points as the Linux PROGRAM's.
check_send_to_run() {
    local entry=$1 program=$2 example=$3
    shift 3
    local fields target arguments folder
    fields=$(shortcut "$send_to/$entry.lnk")
    target=$(cut -d '|' -f 1 <<<"$fields")
    arguments=$(cut -d '|' -f 2 <<<"$fields")
    folder=$(wine_text winepath -u "$(cut -d '|' -f 3 <<<"$fields")")
    local input windows_paths=()
    for input in "$@"; do
        mkdir -p "$(dirname "$installer_scratch/send-to/$input")"
        cp "$install_folder/examples/$example" "$installer_scratch/send-to/$input"
        windows_paths+=("$(wine_text winepath -w "$installer_scratch/send-to/$input")")
    done
    # shellcheck disable=SC2086 # the entry's arguments are words of their own
    (cd "$folder" && wine "$target" $arguments "${windows_paths[@]}" </dev/null) |
        tee "$installer_scratch/send-to.out"
    cp "examples/$example" "$installer_scratch/linux/"
    (cd "$installer_scratch/linux" && "$release_build/deb/converters/$program/$program" \
        "${example%.*}") >/dev/null
    for input in "$@"; do
        sed 's/$/\r/' "$installer_scratch/linux/${example%.*}.pts" |
            cmp - "$installer_scratch/send-to/${input%.*}.pts"
    done
    if [[ $(grep -c '^- done' "$installer_scratch/send-to.out") != "$#" ]]; then
        echo "the Send To run of \"$entry\" did not convert the $# files" >&2
        exit 1
    fi
    echo "a run as \"$entry\" starts it wrote each points file beside its input"
}

# check_send_to_runs: each Send To entry over files in two folders, names with blanks and beyond
# ASCII, extensions in either letter case as Explorer and old systems give them.
check_send_to_runs() {
    check_send_to_run "TALVERIN points from MP250 files" norite block1.grc \
        "blast 1/east.grc" "blast 1/west.grc" "Grube Süd/block1.grc"
    check_send_to_run "TALVERIN points from SPA files" dacite sample.spa \
        "blast 1/S4.SPA" "Grube Süd/s5.spa"
    check_send_to_run "TALVERIN points from RDB files" gneiss sample.rdb "blast 1/R1.RDB"
}

# check_version_resources VERSION: each installed program's version resource, read back from the
# file, is of VERSION.
check_version_resources() {
    local program
    for program in "$install_folder"/bin/*.exe; do
        cmake -DPROGRAM="$program" -DWINDRES=x86_64-w64-mingw32-windres -DVERSION="$1" \
            -P cmake/check_version_resource.cmake
    done
}

# check_file_versions MSI VERSION: the installer's File table gives each program the version of
# its version resource, VERSION.0, and its language, US English; without them Windows Installer
# would take the programs for unversioned files when another version installs over them.
check_file_versions() {
    local expected
    expected=$(printf '%s.exe\t%s.0\t1033\n' dacite "$2" gneiss "$2" norite "$2" restart "$2")
    expect "the programs in the File table of $(basename "$1")" "$expected" \
        "$(msiinfo export "$1" File | tr -d '\r' | awk -F'\t' -v OFS='\t' '$3 ~ /[.]exe$/ {
            print $3, $5, $6 }' | sort)"
    echo "the File table of $(basename "$1") gives each program its version, $2.0"
}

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

# install_files MSI [ZIP_FOLDER]: installs silently, and checks that it installed the files of the
# zip archive (unpacked in ZIP_FOLDER) and that it is the one version in the list of installed
# programs.
install_files() {
    msiexec_silent "$(dirname "$1")" /i "$(basename "$1")" /qn
    diff -r "${2:-$zip_top}" "$install_folder"
    expect "the installed programs" "$(product_code "$1")|||TALVERIN input tools" \
        "$(wine_text uninstaller --list | grep TALVERIN)"
    echo "installed the files of the zip archive in $install_folder_windows, listed as installed"
}

# silent_install MSI [ZIP_FOLDER]: install_files, and the shortcuts checked; no Notepad
# opened.
silent_install() {
    install_files "$@"
    check_shortcuts
    if notepad_running; then
        echo "a silent install opened Notepad" >&2
        exit 1
    fi
}

# notepad_running: whether a Notepad of this Wine prefix runs (it shows the note for Windows users).
notepad_running() {
    pgrep -fi 'notepad\.exe.*WINDOWS\.txt' >/dev/null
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
    check_no_shortcuts
    echo "uninstalled: no file, no shortcut, no registry key, no entry in the list of installed" \
        "programs left"
}

echo "-- Windows older than 10 version 1903: the installer refuses"
# expect_refused WINDOWS: fails unless a silent install on WINDOWS fails and installs nothing.
expect_refused() {
    if msiexec_silent "$(dirname "$installer")" /i "$(basename "$installer")" /qn; then
        echo "the installer installed on $1" >&2
        exit 1
    fi
    if [[ -e "$install_folder" ]] || wine_text uninstaller --list | grep -q TALVERIN; then
        echo "the refused installer installed on $1" >&2
        exit 1
    fi
    echo "refused on $1"
}
# What Windows Installer shows when it refuses (Wine's silent install logs no message).
msiinfo export "$installer" LaunchCondition | tr -d '\r' |
    grep -xF "$(printf 'Installed OR (VersionNT >= 603 AND WINDOWS_BUILD_NUMBER >= 18362)\t%s' \
        'TALVERIN input tools needs Windows 10 version 1903 (May 2019 Update) or later, or Windows 11.')"
wine winecfg -v win7
expect_refused "Windows 7"
wine winecfg -v win10
wine reg add 'HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion' /v CurrentBuildNumber /t REG_SZ \
    /d 17763 /f >/dev/null
expect_refused "Windows 10 version 1809 (build 17763)"
wine winecfg -v win10
wineserver -w

echo "-- A user without a PATH of their own"
check_file_versions "$installer" "$version"
path_before=$(user_path)
echo "user's PATH before install:   $path_before"
expect_no_norite
silent_install "$installer"
path_installed=$(user_path)
echo "user's PATH after install:    $path_installed"
# Wine writes the entry with the ";" that would separate it from the rest, though there is none.
expect "PATH after install" "REG_SZ $bin_entry" "${path_installed%;}"

echo "The installed examples, guides and programs:"
for file in "${windows_installed_files[@]}"; do
    test -f "$install_folder/$file" || { echo "no $file in $install_folder_windows" >&2; exit 1; }
done
check_version_resources "$version"
check_command_prompt

echo "A new Command Prompt finds the programs through PATH, in any folder:"
cp "$install_folder/examples/block1.grc" "$installer_scratch/"
version_line=$(cd "$installer_scratch" && wine_text cmd /c norite --version)
printf '%s\n' "$version_line"
expect "norite --version" "norite (TALVERIN input tools) $version" "$version_line"
(cd "$installer_scratch" && wine_text cmd /c norite -t 0 13255 0 block1) |
    tee "$installer_scratch/windows.out"
mkdir "$installer_scratch/linux" && cp examples/block1.grc "$installer_scratch/linux/"
(cd "$installer_scratch/linux" && "$linux_norite" -t 0 13255 0 block1) \
    >"$installer_scratch/linux.out"
cmp "$installer_scratch/linux.out" "$installer_scratch/windows.out"
sed 's/$/\r/' "$installer_scratch/linux/block1.pts" | cmp - "$installer_scratch/block1.pts"
echo "the installed norite wrote the same points as the Linux one, with CR LF line ends"
mkdir "$installer_scratch/each"
cp "$install_folder/examples/sample.spa" "$installer_scratch/each/S4.SPA"
cp "$install_folder/examples/sample.spa" "$installer_scratch/each/s5.spa"
(cd "$installer_scratch/each" && wine_text cmd /c dacite --each '*.spa') | tee "$installer_scratch/each.out"
if [[ ! -f "$installer_scratch/each/S4.pts" || ! -f "$installer_scratch/each/s5.pts" ]]; then
    echo "dacite --each *.spa did not convert S4.SPA and s5.spa" >&2
    exit 1
fi
echo "dacite --each *.spa converted S4.SPA and s5.spa"
help_screen=$(cd "$installer_scratch" && wine_text cmd /c norite /?)
if [[ $help_screen != *"Usage: norite"* ]]; then
    printf '%s\n' "$help_screen" >&2
    echo "norite /? did not show the help screen" >&2
    exit 1
fi
echo "norite /? shows the help screen"
check_send_to_runs

silent_uninstall "$installer"
path_after=$(user_path)
echo "user's PATH after uninstall:  $path_after"
expect "PATH after uninstall" "$path_before" "$path_after"
expect_no_norite
echo "a new Command Prompt no longer finds norite"
add_own_send_to_entries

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

# The first release installed, then this one over it, then uninstalled.
upgrade_from_first_release() {
    echo "-- An upgrade from the first release, 1.0.0, to this one: one installed version, one PATH entry"
    first_release_top=$installer_scratch/first-release-zip/talverin-tools-1.0.0-windows-x86_64
    unzip -q "$first_release_packages/talverin-tools-1.0.0-windows-x86_64.zip" \
        -d "$installer_scratch/first-release-zip"
    check_file_versions "$installer" "$version"
    path_before=$(user_path)
    echo "user's PATH before install:   $path_before"
    install_files "$first_release_installer" "$first_release_top"
    check_version_resources 1.0.0
    silent_install "$installer"
    check_version_resources "$version"
    path_installed=$(user_path)
    echo "user's PATH after the upgrade: $path_installed"
    expect "PATH after the upgrade" "${path_before%% *} $bin_entry;${path_before#* }" "$path_installed"
    silent_uninstall "$installer"
    path_after=$(user_path)
    echo "user's PATH after uninstall:  $path_after"
    expect "PATH after uninstall" "$path_before" "$path_after"
}
if [[ -n "$first_release_installer" ]]; then
    upgrade_from_first_release
fi

echo "-- A double-clicked install: Windows Installer's own window, then the note in Notepad"
# msiexec with its full user interface, as a double-click starts it, on a virtual display: Wine's
# processes that started without one end first, so that the ones after start on it.
wineserver -w
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$installer_scratch/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 1 50); do
    [[ -s "$installer_scratch/display" ]] && break
    sleep 0.1
done
DISPLAY=":$(cat "$installer_scratch/display")"
export DISPLAY
(cd "$(dirname "$installer")" && wine cmd /c start /wait msiexec /i "$(basename "$installer")" </dev/null)
diff -r "$zip_top" "$install_folder"
check_shortcuts
for _ in $(seq 1 30); do
    notepad_running && break
    sleep 1
done
if ! notepad_running; then
    echo "no Notepad showed WINDOWS.txt at the end of the double-clicked install" >&2
    exit 1
fi
pgrep -fai 'notepad\.exe'
echo "installed with the full user interface; Notepad shows the note for Windows users"
wine taskkill /f /im notepad.exe >/dev/null 2>&1
wineserver -w
silent_uninstall "$installer"
