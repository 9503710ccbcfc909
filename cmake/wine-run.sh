#!/bin/sh
# The cross-compiling emulator of the Windows build: runs a Windows program under Wine, with
# WINEPREFIX, WINEDEBUG and WINEDLLOVERRIDES set by the caller (cmake/mingw-w64-x86_64.cmake).
#
# Wine's server and its system processes outlive the program that starts them and keep its output
# pipes open; CTest and Ninja wait for those to close, so every test would last as long as the
# server lingers. Started here first, apart from the caller's pipes, they serve the program and
# the ones after it (the server stays 30 seconds after its last program; when it is already
# running, both commands return at once).
wineserver -p30 </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
exec wine "$@"
