#!/bin/sh
# Ctrl-C typed in the middle of the second of three conversions of a --each batch ends the whole
# batch: the first points file is complete, the second's older file is left as it was with no
# temporary file beside it, the third input is never begun, and the program does not wait for
# Enter. Run on the build machine: Wine gives a program started from a terminal (a pseudo-terminal
# of script(1)) a console of its own, where Ctrl-C reaches the program as it does on Windows. The
# second input is a FIFO that is fed part of a file and held open, so that the program is in the
# middle of it when Ctrl-C comes.
#   batch_interrupt_test.sh WINE_RUN PROGRAM
# WINE_RUN runs a Windows program under Wine (cmake/wine-run.sh); PROGRAM is norite.exe.
set -eu
absolute() { (cd "$(dirname "$1")" && echo "$(pwd)/$(basename "$1")"); }
run=$(absolute "$1")
program=$(absolute "$2")
scratch=$(mktemp -d)
session=
cleanup() {
    exec 3>&- 4>&-
    [ -z "$session" ] || kill "$session" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
# The screen as text: the console draws it with cursor movements between words, here taken out.
shown() { tr -d '\r' <screen | sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g'; }

line='  17  14:02:33.51    1250.5  2310.25  845   1.2  0.35'
events=100000
cd "$scratch"
yes "$line" | head -n "$events" >first.grc
cp first.grc third.grc
mkfifo second.grc keys
echo 'an older points file' >second.pts

script -qec "sh '$run' '$program' --each first second third" /dev/null <keys >screen &
session=$!
exec 3>keys
exec 4>second.grc # once the program opens the second input
head -n 40 first.grc >&4
# The program opens the second points file, then says so; the console shows it a moment later.
tries=0
until ls -a | grep -q '^\.second\.pts\..*\.tmp$' && shown | grep -q 'writing the *second.pts file'
do
    tries=$((tries + 1))
    [ "$tries" -le 1200 ] || fail "the second conversion did not begin within two minutes"
    sleep 0.1
done
printf '\003' >&3 # Ctrl-C, as typed
# Then the rest of the batch could go on: a program that let Ctrl-C pass would finish the second
# input, convert the third and ask for Enter, which it gets.
sleep 5
exec 4>&-
tries=0
while kill -0 "$session" 2>/dev/null && [ "$tries" -le 1200 ]; do
    if grep -q 'Press Enter' screen; then
        printf '\r' >&3
        break
    fi
    tries=$((tries + 1))
    sleep 0.1
done
exec 3>&-
status=0
wait "$session" || status=$?
session=
screen=$(shown)

# (Wine reports the status of a program that Ctrl-C ended as 0, unlike Windows, which reports
# STATUS_CONTROL_C_EXIT: what shows that Ctrl-C ended it is that the batch went no further.)
echo "$screen" | grep -q 'writing the *second.pts file' || fail "the second conversion never began"
! echo "$screen" | grep -q 'third' || fail "the third conversion began"
! echo "$screen" | grep -q 'Press Enter' || fail "asked for Enter after Ctrl-C"
[ "$(tr -d '\r' <first.pts | grep -c '^2310.25 -845 1250.5$')" -eq "$events" ] ||
    fail "the first points file is not complete"
[ "$(wc -l <first.pts)" -eq "$events" ] || fail "the first points file holds more than its points"
[ "$(cat second.pts)" = 'an older points file' ] || fail "the second's older points file changed"
[ ! -e third.pts ] || fail "the third points file was written"
left=$(ls -a | grep '\.tmp$' || true)
[ -z "$left" ] || fail "temporary files left: $left"
echo "Ctrl-C ended the batch (status $status): the first points file complete, the second's kept"
