#!/bin/sh
# A program in a console of its own asks for Enter at its end and waits for it; in a console that
# it shares, or with standard input or standard output redirected, it ends at once with the same
# status. Run on the build machine: Wine gives a program started from a terminal a console of its
# own, as Explorer does on Windows (the terminal here is a pseudo-terminal of script(1)); from cmd
# the console is shared.
#   console_window_test.sh WINE_RUN PROGRAM
# WINE_RUN runs a Windows program under Wine (cmake/wine-run.sh); PROGRAM is norite.exe.
set -eu
run=$1
program=$2
scratch=$(mktemp -d)
trap 'exec 3>&-; rm -rf "$scratch"' EXIT
prompt='Press Enter to close this window.'
: >"$scratch/empty"

session=
fail() {
    echo "FAILED: $*" >&2
    [ -z "$session" ] || kill "$session" 2>/dev/null || true
    exit 1
}

# Runs the command line $2 in a pseudo-terminal with nothing typed; $1 is the status it must end
# with, without ever asking for Enter.
ends_at_once() {
    expected=$1
    status=0
    timeout 120 script -qec "$2" /dev/null </dev/null >"$scratch/screen" || status=$?
    [ "$status" -ne 124 ] || fail "waited for input: $2"
    [ "$status" -eq "$expected" ] || fail "status $status, not $expected: $2"
    ! grep -q "$prompt" "$scratch/screen" "$scratch"/out* 2>/dev/null || fail "asked for Enter: $2"
    echo "ends at once, status $status: $2"
}

# Runs PROGRAM with the arguments in a console of its own: its messages (a word of them, $2: the
# console draws the screen with cursor movements between words), then the prompt, and no end until
# Enter is typed; then the status $1.
waits_for_enter() {
    expected=$1
    message=$2
    shift 2
    rm -f "$scratch/keys"
    mkfifo "$scratch/keys"
    script -qec "sh '$run' '$program' $*" /dev/null <"$scratch/keys" >"$scratch/screen" &
    session=$!
    exec 3>"$scratch/keys"
    tries=0
    until grep -q "$prompt" "$scratch/screen"; do
        tries=$((tries + 1))
        [ "$tries" -le 1200 ] || fail "no prompt within two minutes: $*"
        kill -0 "$session" 2>/dev/null || fail "ended without a prompt: $*"
        sleep 0.1
    done
    grep -q "$message" "$scratch/screen" || fail "its own messages are missing: $*"
    sleep 2
    kill -0 "$session" 2>/dev/null || fail "did not wait for Enter: $*"
    printf '\r' >&3
    status=0
    wait "$session" || status=$?
    session=
    exec 3>&-
    [ "$status" -eq "$expected" ] || fail "status $status after Enter, not $expected: $*"
    # The prompt comes once, at the very end (after a --each batch too, not after each of its runs).
    [ "$(grep -o "$prompt" "$scratch/screen" | wc -l)" -eq 1 ] || fail "asked for Enter more than once: $*"
    tr -d '\r' <"$scratch/screen" | sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g' | grep -v '^$' | tail -n 1 |
        grep -qx "$prompt" || fail "the prompt is not the last line: $*"
    echo "waited for Enter, then status $status: $*"
}

waits_for_enter 0 'TALVERIN input tools' --version
waits_for_enter 1 'missing.grc' missing
waits_for_enter 1 'second.grc' --each first second
ends_at_once 1 "sh '$run' '$program' missing >'$scratch/out'"
ends_at_once 1 "sh '$run' '$program' missing <'$scratch/empty'"
ends_at_once 1 "sh '$run' cmd /c '$program' missing"
ends_at_once 0 "sh '$run' cmd /c '$program' --version"
