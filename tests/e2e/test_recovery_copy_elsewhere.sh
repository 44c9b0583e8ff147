#!/usr/bin/env bash
# Unsaved changes reach a recovery copy whatever stands at its name or inside Temp. With a pipe, a
# folder or a link at "<title>.recovery.pn", SIGTERM writes the copy under a name of its own beside
# it ("<title>.recovery.XXXXXX.pn"), also when the settings can not be written; when the project's
# folder takes no file, in the program folder; a folder of Temp that can not be listed is left out
# of the copy and named. Each time the program ends with exit code 0, its standard error names
# where the copy went, the copy holds the change, what stood at the name is as it was, and the
# next start names the copy in the log pane although its settings never heard of it. The program runs without the capabilities that let root
# pass over permission bits (setpriv), so a folder's mode holds for it as for any user.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
require_tools timeout unzip setpriv
begin_run "$bin"
out=$work/out
logs=("$out" "$out.err")
hang=$(hang_limit 120)
launcher=(setpriv --inh-caps=-dac_override,-dac_read_search --bounding-set=-dac_override,-dac_read_search)

shows=$work/Shows
project=$shows/Saved.pn
usual=$shows/Saved.recovery.pn
locked=$pf/Temp/Locked
settings=$work/conf/k.ini
mkdir "$work/conf"
printf '%s\r\n' 'version=V 1.0.0' 'password=Administrator,,1-32' 'layer=1,Main,,0x00c0c0c0,,' 'autologin=yes' \
    'textbox=8,8,200x40,Note' 'Note*caption=as saved' >"$work/Saved.pn"
printf 'Note*caption=changed\r\n' >"$work/change.pn"
printf 'outside\n' >"$work/victim"

# What is made at the start (arrange) and undone after the stop (restore), and where the copy goes:
# "usual" (its own name), "beside" (a name of its own beside it) or "program" (one in the program
# folder); LEFT OUT names what the copy must say it lacks.
arrange_pipe() { mkfifo "$usual"; }
arrange_folder() { mkdir "$usual"; }
arrange_link() { ln -s "$work/victim" "$usual"; }
arrange_pipe_settings() { mkfifo "$usual" && chmod 555 "$work/conf" && chmod 444 "$settings"; }
restore_pipe_settings() { chmod 755 "$work/conf" && chmod 644 "$settings"; }
arrange_no_file() { chmod 555 "$shows"; }
restore_no_file() { chmod 755 "$shows"; }
arrange_locked() { mkdir "$locked" && printf 'inside\n' >"$locked/inside" && chmod 000 "$locked"; }
restore_locked() { chmod 700 "$locked"; }
kept() {
    case $1 in
    pipe | pipe_settings) [ -p "$usual" ] ;;
    folder) [ -d "$usual" ] && [ -z "$(ls -A "$usual")" ] ;;
    link) [ -L "$usual" ] && [ "$(cat "$work/victim")" = outside ] ;;
    *) true ;;
    esac
}
cases=(
    "a pipe at its name|pipe|beside|"
    "a folder at its name|folder|beside|"
    "a link at its name|link|beside|"
    "a pipe at its name and settings that can not be written|pipe_settings|beside|"
    "a project folder that takes no file|no_file|program|"
    "a Temp folder that can not be listed|locked|usual|$locked"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name kind where left <<<"$row"
    rm -rf "$shows" "$pf"/Saved.recovery.*.pn
    mkdir "$shows"
    cp "$work/Saved.pn" "$project"
    printf '[Settings]\n' >"$settings"
    headless_start --settings "$settings" "$project"
    "arrange_$kind"
    console_ask "$name" "doc*file=$work/change.pn" "doc*fp=" "doc*fp="
    sigterm_stop "$name"
    ! declare -F "restore_$kind" >/dev/null || "restore_$kind"

    copy=$(sed -n 's/^Kelonet: unsaved changes written to the recovery copy //p' "$out.err")
    case $where in
    usual) [ "$copy" = "$usual" ] ;;
    beside) [[ $copy == "$shows"/Saved.recovery.??????.pn ]] ;;
    program) [[ $copy == "$pf"/Saved.recovery.??????.pn ]] ;;
    esac || fail "$name: the copy is not where it belongs ($where): '$copy'"
    unzip -p "$copy" main.pn | grep -q '^Note\*caption=changed' || fail "$name: the change is not in $copy"
    kept "$kind" || fail "$name: what stood at $usual changed"
    [ -z "$left" ] || grep -qF "$left is not in the recovery copy" "$out.err" || fail "$name: $left is not named"
    [ "$kind" != pipe_settings ] || ! grep -qF "$copy" "$settings" || fail "$name: the settings were written"

    # The next start, with settings that never heard of the copy, names it.
    printf '[Settings]\n' >"$settings"
    headless_start --settings "$settings" "$project"
    grep -qF "they are in the recovery copy $copy" "$out.err" || fail "$name: the next start does not name $copy"
    sigterm_stop "$name, the next start"
    echo "$name: the changes went to $copy, which the next start named"
    rm -rf "$locked" "$usual"
done
echo "PASS"
