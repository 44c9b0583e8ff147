#!/usr/bin/env bash
# Kelonet --add-token, --list-tokens and --revoke-token in a program folder of their own, with no
# display: a token is printed once, Tokens holds its SHA-256 (mode 0600, nothing left beside it),
# the list shows names, users, creation and last use but never a token or a digest, and no output
# but the one line of --add-token holds the token. A name taken or unknown, a name that can not stand
# in the file, a line that does not read, and a Tokens that is a link, a pipe, a folder or readable
# by others end with exit code 2, and nothing changes; a lock another writer holds, with exit code 1.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
require_tools timeout sha256sum stat
begin_run "$bin"
hang=$(hang_limit 60)
tokens=$pf/Tokens
logs=("$work/run.out" "$work/run.err")
# No display of any kind: a program that tried one would fail.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb)

# kelonet EXPECTED ARGS...: the program on $pf with ARGS ends with exit code EXPECTED; its output in
# $work/run.out and $work/run.err (kept in $work/all.err too).
kelonet() {
    local expected=$1 rc=0
    shift
    timeout "$hang" "${nodisplay[@]}" "$bin/Kelonet" --program-folder "$pf" "$@" >"$work/run.out" 2>"$work/run.err" ||
        rc=$?
    cat "$work/run.err" >>"$work/all.err"
    [ "$rc" -eq "$expected" ] || fail "$*: exit code $rc, not $expected"
}
# said TEXT: the last run's standard error holds TEXT.
said() { grep -qF -- "$1" "$work/run.err" || fail "the standard error lacks \"$1\""; }
digest() { printf '%s' "$1" | sha256sum | cut -d' ' -f1; }

kelonet 0 --add-token ci --user ops
token=$(cat "$work/run.out")
[[ $token =~ ^[A-Za-z0-9_-]{43}$ ]] || fail "not a token of 32 bytes in base64url: $token"
said "token ci for ops added to $tokens; it is shown this once only"
[ "$(stat -c %a "$tokens")" = 600 ] || fail "Tokens has mode $(stat -c %a "$tokens"), not 600"
grep -qxE "ci ops $(digest "$token") [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z" "$tokens" ||
    fail "Tokens lacks the line of ci: $(cat "$tokens")"
kelonet 0 --add-token panel.1 --user Müller
panel=$(cat "$work/run.out")
[ "$panel" != "$token" ] || fail "two tokens alike"
ls -A "$pf" | grep -q '^Tokens\.' && fail "files left beside Tokens: $(ls -A "$pf" | grep '^Tokens\.')"
echo "added: ci and panel.1, each printed once, Tokens 0600"

# The last use as a running station writes it beside Tokens.
printf '%s 2026-12-18T01:00:00Z\n' "$(digest "$panel")" >"$tokens.used"
chmod 600 "$tokens.used"
kelonet 0 --list-tokens
cat "$work/run.out"
grep -qE '^NAME +USER +CREATED +LAST-USED$' "$work/run.out" || fail "the list has no header"
grep -qE '^ci +ops +[0-9T:Z-]{20} +never$' "$work/run.out" || fail "the list lacks ci, never used"
grep -qE '^panel\.1 +Müller +[0-9T:Z-]{20} +2026-12-18T01:00:00Z$' "$work/run.out" ||
    fail "the list lacks panel.1 with its last use"

cp "$tokens" "$work/before"
kelonet 2 --add-token ci --user admin
said "a token named ci is in $tokens already"
[ ! -s "$work/run.out" ] || fail "a refused --add-token printed a token"
for name in "bad/name" "$(printf '%065d' 0)"; do
    kelonet 2 --add-token "$name" --user ops
    said "--add-token: the name is not 1 to 64 letters"
done
kelonet 2 --add-token web --user "Ωmega"
said "--user: the user holds characters that the project's user names can not"
kelonet 2 --revoke-token nobody
said "no token named nobody in $tokens"
cmp -s "$tokens" "$work/before" || fail "a refused command changed Tokens"
echo "refused: a taken name, bad names, a user the project can not hold, an unknown name"

# Another writer's lock: the change waits its bound, then gives up.
printf '%s\nbash\n%s\n' "$$" "$(cat /proc/sys/kernel/hostname)" >"$tokens.lock"
kelonet 1 --revoke-token ci
said "$tokens.lock is held by another writer; nothing changed"
rm "$tokens.lock"
cmp -s "$tokens" "$work/before" || fail "a change without the lock changed Tokens"

kelonet 0 --revoke-token ci
said "token ci revoked"
grep -q '^ci ' "$tokens" && fail "ci is still in Tokens"
grep -q '^panel\.1 Müller ' "$tokens" || fail "the revoke took panel.1 too"
kelonet 2 --revoke-token ci
echo "revoked: ci, once"

# A line that does not read: the list shows the others and names it; no change is made.
cp "$tokens" "$work/good"
printf 'web ops %s 2026-12-18T00:29:57Z\n' "$token" >>"$tokens"
cp "$tokens" "$work/before"
kelonet 2 --list-tokens
grep -q '^panel\.1 ' "$work/run.out" || fail "the list left panel.1 out beside a line that does not read"
said "$tokens line 2: the SHA-256 is not 64 hexadecimal digits; that line grants nothing"
kelonet 2 --add-token other --user ops
said "nothing changed: mend or remove the line first"
kelonet 2 --revoke-token panel.1
cmp -s "$tokens" "$work/before" || fail "a change was made beside a line that does not read"
cp "$work/good" "$tokens"

# Tokens that is no plain file of its owner's: every command refuses it and leaves it as it stands.
chmod 644 "$tokens"
kelonet 2 --list-tokens
said "$tokens may be read by others (mode 0644)"
kelonet 2 --add-token other --user ops
chmod 600 "$tokens"
mv "$tokens" "$work/target"
for kind in link pipe folder; do
    case $kind in
        link) ln -s "$work/target" "$tokens" ;;
        pipe) mkfifo "$tokens" ;;
        folder) mkdir "$tokens" ;;
    esac
    refused="is not a plain file (a pipe, a device or a folder)"
    [ "$kind" = link ] && refused="is a symbolic link"
    kelonet 2 --list-tokens
    said "$tokens $refused"
    kelonet 2 --add-token other --user ops
    said "$tokens $refused; nothing changed"
    kelonet 2 --revoke-token panel.1
    case $kind in
        link) [ -L "$tokens" ] ;;
        pipe) [ -p "$tokens" ] ;;
        folder) [ -d "$tokens" ] && [ -z "$(ls -A "$tokens")" ] ;;
    esac || fail "the $kind at Tokens was changed"
    rm -rf "$tokens"
done
cmp -s "$work/target" "$work/good" || fail "the file behind the link was changed"
echo "refused: a line that does not read; Tokens readable by others, a link, a pipe, a folder"

kelonet 2 --list-tokens --program-folder "$work/none"
said "usage: Kelonet"

for secret in "$token" "$panel" "$(digest "$token")" "$(digest "$panel")"; do
    grep -qF -- "$secret" "$work/all.err" && fail "a token or its digest on the standard error"
done
echo "no token or digest on the standard error"
