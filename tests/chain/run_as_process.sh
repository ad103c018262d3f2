#!/usr/bin/env bash
# The program as a process: what only a real process shows — exit statuses,
# a reader that closes the pipe early, a full disk, a file given by name,
# outputs that are not regular files, closed descriptors, signals.
#
# usage: run_as_process.sh <tavrix-chain>
set -uo pipefail
program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

{
    echo "type,price,spot,strike,rate,days"
    for ((i = 0; i < 20000; i++)); do echo "call,17.54,263.95,250,0.34,17"; done
} >"$work/chain.csv"

# A reader that goes away after one line: the run ends quietly, status 0.
"$program" "$work/chain.csv" 2>"$work/err" | head -n 1 >"$work/head"
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || fail "closed pipe: status $status"
[ -s "$work/err" ] && fail "closed pipe: said $(cat "$work/err")"
[ "$(cat "$work/head")" = "type,price,spot,strike,rate,days,iv,iv_text,status" ] || fail "closed pipe: $(cat "$work/head")"

# A full disk: status 2 and one line.
"$program" "$work/chain.csv" >/dev/full 2>"$work/err"
status=$?
[ "$status" -eq 2 ] || fail "full disk: status $status"
[ "$(cat "$work/err")" = "tavrix-chain: cannot write standard output: No space left on device" ] ||
    fail "full disk: said $(cat "$work/err")"

# The help text cannot be written either: status 2 too.
"$program" --help >/dev/full 2>"$work/err"
status=$?
[ "$status" -eq 2 ] || fail "help on a full disk: status $status"

# A file by name, standard input as -, and -o: the same output each way.
"$program" "$work/chain.csv" >"$work/by-name" || fail "by name: status $?"
"$program" - <"$work/chain.csv" >"$work/by-stdin" || fail "stdin: status $?"
echo old >"$work/out.csv"
chmod 640 "$work/out.csv"
"$program" -o "$work/out.csv" <"$work/chain.csv" || fail "-o: status $?"
cmp -s "$work/by-name" "$work/by-stdin" || fail "stdin output differs"
cmp -s "$work/by-name" "$work/out.csv" || fail "-o output differs"
[ "$(stat -c %a "$work/out.csv")" = 640 ] || fail "-o lost the file's permissions: $(stat -c %a "$work/out.csv")"
[ "$(wc -l <"$work/by-name")" -eq 20001 ] || fail "by name: $(wc -l <"$work/by-name") lines"

# A symbolic link stays one: the file it leads to is replaced, with its
# permissions (and its owner and group, where the process may set them).
mkdir "$work/elsewhere"
echo old >"$work/elsewhere/real.csv"
chmod 604 "$work/elsewhere/real.csv"
if [ "$(id -u)" -eq 0 ]; then chown 65534:65534 "$work/elsewhere/real.csv"; fi
ln -s elsewhere/real.csv "$work/link.csv"
"$program" -q -o "$work/link.csv" "$work/chain.csv" || fail "symlink: status $?"
[ -L "$work/link.csv" ] || fail "symlink: the link was replaced"
"$program" -q "$work/chain.csv" | cmp -s - "$work/elsewhere/real.csv" || fail "symlink: the target was not written"
[ "$(stat -c %a "$work/elsewhere/real.csv")" = 604 ] || fail "symlink: mode $(stat -c %a "$work/elsewhere/real.csv")"
if [ "$(id -u)" -eq 0 ]; then
    [ "$(stat -c %u:%g "$work/elsewhere/real.csv")" = 65534:65534 ] ||
        fail "owner not kept: $(stat -c %u:%g "$work/elsewhere/real.csv")"
fi
[ "$(ls -A "$work/elsewhere")" = real.csv ] || fail "symlink: left $(ls -A "$work/elsewhere")"
rm -r "$work/elsewhere" "$work/link.csv"

# A FIFO is written straight into, and stays a FIFO.
mkfifo "$work/fifo"
cat "$work/fifo" >"$work/from-fifo" &
reader=$!
"$program" -q -o "$work/fifo" "$work/chain.csv" || fail "fifo: status $?"
wait "$reader"
[ -p "$work/fifo" ] || fail "fifo: no longer a FIFO"
cmp -s "$work/from-fifo" "$work/by-name" || fail "fifo: the reader got other bytes"

# So is a device (made here, not the system's own /dev/null, which only
# root could make and which a fault would break for everyone), and
# /dev/stdout, whatever standard output is.
if [ "$(id -u)" -eq 0 ] && mknod "$work/null" c 1 3 2>/dev/null; then
    "$program" -q -o "$work/null" "$work/chain.csv" || fail "device: status $?"
    [ -c "$work/null" ] || fail "device: no longer a device"
    rm "$work/null"
fi
"$program" -q -o /dev/stdout "$work/chain.csv" | cat >"$work/from-pipe" || fail "/dev/stdout on a pipe: status $?"
cmp -s "$work/from-pipe" "$work/by-name" || fail "/dev/stdout on a pipe: other bytes"
echo old >"$work/from-stdout"
"$program" -q -o /dev/stdout "$work/chain.csv" >"$work/from-stdout" || fail "/dev/stdout on a file: status $?"
cmp -s "$work/from-stdout" "$work/by-name" || fail "/dev/stdout on a file: other bytes"
rm "$work/fifo" "$work/from-fifo" "$work/from-pipe" "$work/from-stdout"
[ "$(ls -A "$work" | wc -l)" -eq 6 ] || fail "non-regular outputs left files behind: $(ls -A "$work")"

# Outputs that cannot be written are found before the input is read: the
# input here is a FIFO no one writes to, which would block.
mkfifo "$work/never"
for output in "$work/nofolder/out.csv" "$work/nofolder/" "$work" ""; do
    timeout 10 "$program" -o "$output" "$work/never" 2>"$work/err"
    status=$?
    [ "$status" -eq 2 ] || fail "output '$output': status $status"
done
[ "$(cat "$work/err")" = "tavrix-chain: -o needs a file name, or - for standard output" ] ||
    fail "empty output name: said $(cat "$work/err")"
timeout 10 "$program" -o "$work/nofolder/" "$work/never" 2>"$work/err"
[ "$(cat "$work/err")" = "tavrix-chain: cannot write $work/nofolder/: a file name cannot end in /" ] ||
    fail "output ending in /: said $(cat "$work/err")"
rm "$work/never"

# With standard error closed, the messages go nowhere rather than into the
# output file, which would otherwise take descriptor 2.
{ echo "type,price,spot,strike,rate,days"; echo "call,9.8O,263.95,250,0.34,17"; } >"$work/bad.csv"
"$program" -o "$work/closed.csv" <"$work/bad.csv" 2>&- || fail "closed standard error: status $?"
[ "$(wc -l <"$work/closed.csv")" -eq 2 ] || fail "closed standard error: $(cat "$work/closed.csv")"
"$program" -o "$work/closed.csv" <&- "$work/bad.csv" >&- 2>&- || fail "closed descriptors: status $?"
[ "$(wc -l <"$work/closed.csv")" -eq 2 ] || fail "closed descriptors: $(cat "$work/closed.csv")"
rm "$work/bad.csv" "$work/closed.csv"

# More threads than cores: taken down without a word from the thread
# library, and silently with -q.
"$program" -q --threads 4096 "$work/chain.csv" 2>"$work/err" >/dev/null || fail "threads: status $?"
[ -s "$work/err" ] && fail "threads: said $(cat "$work/err")"

# A signal that ends the run removes the new file, leaves the old one, and
# the status says which signal it was. The input is a FIFO held open, so the
# run is waiting for rows when the signal comes.
for signal in TERM HUP; do
    echo old >"$work/signalled.csv"
    mkfifo "$work/rows"
    "$program" -o "$work/signalled.csv" <"$work/rows" &
    pid=$!
    exec 3>"$work/rows"
    echo "type,price,spot,strike,rate,days" >&3
    echo "call,17.54,263.95,250,0.34,17" >&3
    for ((i = 0; i < 100; i++)); do
        compgen -G "$work/.signalled.csv.*" >/dev/null && break
        sleep 0.05
    done
    compgen -G "$work/.signalled.csv.*" >/dev/null || fail "SIG$signal: no new file while running"
    kill -s "$signal" "$pid"
    wait "$pid"
    status=$?
    exec 3>&-
    want=$((128 + $(kill -l "$signal")))
    [ "$status" -eq "$want" ] || fail "SIG$signal: status $status, not $want"
    compgen -G "$work/.signalled.csv.*" >/dev/null && fail "SIG$signal: left $(ls -A "$work")"
    [ "$(cat "$work/signalled.csv")" = old ] || fail "SIG$signal: the old file was changed"
    rm "$work/rows" "$work/signalled.csv"
done

# A bad row under --strict: status 1, and -o leaves the old file.
printf 'call,x,1,1,1,1\n' >>"$work/chain.csv"
"$program" --strict -o "$work/out.csv" "$work/chain.csv" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "strict: status $status"
[ "$(cat "$work/err")" = "$work/chain.csv:20002: price \"x\" is not a number" ] || fail "strict: said $(cat "$work/err")"
cmp -s "$work/by-name" "$work/out.csv" || fail "strict replaced the output file"
[ "$(ls -A "$work" | wc -l)" -eq 6 ] || fail "left files behind: $(ls -A "$work")"

# Without --strict the bad row is counted and the status is 0.
"$program" "$work/chain.csv" >/dev/null 2>"$work/err" || fail "bad row: status $?"
[ "$(tail -n 1 "$work/err")" = "tavrix-chain: 1 of 20001 rows could not be read; their status says why" ] ||
    fail "bad row: said $(cat "$work/err")"

# A missing file: status 2, one line.
"$program" "$work/none.csv" >/dev/null 2>"$work/err"
status=$?
[ "$status" -eq 2 ] || fail "missing file: status $status"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "missing file: said $(cat "$work/err")"

if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "all process checks passed"
